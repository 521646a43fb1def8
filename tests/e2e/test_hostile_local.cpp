// What another local user, a careless user or a broken peer can leave in
// Zentrel's way, tried against the real program: it starts, answers its
// signals, keeps its link to Vorlane and its settings, or refuses to start
// and says why.
#include "programrun.h"
#include "support/apistandin.h"
#include "support/otheruser.h"
#include "support/unixsocket.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString SharedListPath = QStringLiteral("/dev/shm/8C841548-1936-4281-BA7E-23093C290879");

bool waitFor(const std::function<bool()> &condition, int timeoutMs) {
    return WaitUntil(condition, timeoutMs);
}

// Ends zentrel with SIGTERM, as a session's end does; its exit code, or -1
// when it did not end.
int terminate(QProcess *zentrel) {
    ::kill(pid_t(zentrel->processId()), SIGTERM);
    if (!ProgramRun::waitForEnd(zentrel, 30000) || zentrel->exitStatus() != QProcess::NormalExit)
        return -1;
    return zentrel->exitCode();
}

int openDescriptors(QProcess *process) {
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(process->processId()))
                   .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                   .size());
}

// ---- The shared-memory name ----------------------------------------------------

// /dev/shm is open to every user. A FIFO under Vorlane's name used to block
// Zentrel in its main window's constructor: no socket, no signals, no
// settings. Planted before the start or after it, it is now refused.
TEST(HostileLocal, AFifoAtTheSharedListNameBlocksNeitherTheStartNorADataMessage) {
    if (QFileInfo::exists(SharedListPath) || QFileInfo(SharedListPath).isSymLink())
        GTEST_SKIP() << "a Vorlane (or a test) holds the shared list now";
    ProgramRun run;
    ASSERT_EQ(mkfifo(QFile::encodeName(SharedListPath).constData(), 0666), 0);
    if (OtherUser::Available())
        OtherUser::Give(SharedListPath);
    struct Remove {
        ~Remove() { QFile::remove(SharedListPath); }
    } remove;

    QProcess *zentrel = run.start();
    ASSERT_TRUE(run.waitForSocket());
    // A writer under another name sends the data message: Zentrel opens its
    // own name again, finds the FIFO again and goes on.
    const QString elsewhere = QStringLiteral("/zentrel-e2e-elsewhere-%1").arg(getpid());
    EXPECT_EQ(run.sim({QStringLiteral("--name"), elsewhere, QStringLiteral("data")}), 0);
    EXPECT_EQ(run.sim({QStringLiteral("--name"), elsewhere, QStringLiteral("area"),
                       QStringLiteral("123")}),
              0);
    EXPECT_TRUE(waitFor(
        [&] { return run.readAppFile(QStringLiteral("ZentrelInfo.log")).contains("AreaCode"); },
        10000));
    EXPECT_EQ(terminate(zentrel), 0);
    EXPECT_TRUE(run.readAppFile(QStringLiteral("Zentrel.ini")).startsWith("[MainForm]\n"));
    const QString errors = run.readAppFile(QStringLiteral("ZentrelError.log"));
    const QString found = SharedListPath + QStringLiteral(": is a FIFO, not a regular file");
    EXPECT_TRUE(errors.contains(QStringLiteral("-TMMFileStringList.MapFile:") + found))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("-TMMFileStringList.ReopenIfStale:") + found))
        << errors.toStdString();
}

// ---- The message socket --------------------------------------------------------

// A local program of ours holding connections open used to exhaust
// Zentrel's descriptors: the socket went away unlogged, and the start-up
// check's network call then aborted the program. Beyond the cap each
// connection is closed at once.
TEST(HostileLocal, HeldConnectionsNeitherExhaustDescriptorsNorCutTheLink) {
    ApiStandin standin;
    ProgramRun run(&standin);
    run.writeAuthorizedSettings();
    run.setDescriptorLimit(1024); // a desktop session's usual limit
    QProcess *zentrel = run.start();
    ASSERT_TRUE(run.waitForSocket());

    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    rlimit more = saved;
    more.rlim_cur = std::max<rlim_t>(saved.rlim_cur, std::min<rlim_t>(saved.rlim_max, 4096));
    setrlimit(RLIMIT_NOFILE, &more);
    std::vector<int> held;
    for (int i = 0; i < 1200; ++i)
        held.push_back(ConnectedUnixSocket(run.socketPath()));
    const int descriptorsWhileHeld = openDescriptors(zentrel);

    // The start-up check reads the configuration 10 s after the start.
    const bool checked = waitFor(
        [&] {
            for (const QJsonObject &r : standin.requests())
                if (r[QStringLiteral("path")].toString() ==
                    QStringLiteral("/1.1/help/configuration.json"))
                    return true;
            return zentrel->state() == QProcess::NotRunning;
        },
        30000);
    EXPECT_TRUE(checked);
    EXPECT_EQ(zentrel->state(), QProcess::Running);
    EXPECT_EQ(std::count(held.begin(), held.end(), -1), 0);
    EXPECT_LT(descriptorsWhileHeld, 200);
    for (int fd : held)
        close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);

    ASSERT_EQ(run.sim({QStringLiteral("record"), QStringLiteral("3,20240101171500,2"),
                       QStringLiteral("wait"), QStringLiteral("1500")}),
              0);
    EXPECT_TRUE(waitFor(
        [&] {
            for (const QJsonObject &r : standin.requests())
                if (r[QStringLiteral("status")].toString() ==
                    QStringLiteral("【キャンセル】地震ID 20240101171500"))
                    return true;
            return false;
        },
        20000));
    EXPECT_EQ(terminate(zentrel), 0);
    const QStringList errors = run.readAppFile(QStringLiteral("ZentrelError.log"))
                                   .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("-MessageServer.AcceptPeer:32 connections are "
                                                  "open: further ones are closed until some end")));
}

// ---- Start-up refusals -----------------------------------------------------------

// Another user got to the runtime folder first, or into ours while it was
// left open. Zentrel used to run on without its link (or end silently,
// taking the planted lock for another instance); now it says what it found,
// on standard error and in the error log, and ends with status 2.
TEST(HostileLocal, SomethingPlantedInTheRuntimeFolderRefusesTheStart) {
    if (!OtherUser::Available())
        GTEST_SKIP() << OtherUser::SkipReason;
    struct Case {
        const char *what;
        // Plants it in the runtime folder; may leave a process of the other user running.
        std::function<QProcess *(const QString &folder, const QString &socket)> plant;
        QString found; // after "<runtime folder>"
    };
    auto asOtherUser = [](const QStringList &command) {
        auto *p = new QProcess;
        p->start(QStringLiteral("setpriv"), OtherUser::Command(command.first(), command.mid(1)));
        p->waitForReadyRead(10000); // it says when it holds its place
        return p;
    };
    const Case cases[] = {
        {"the folder is another user's",
         [](const QString &folder, const QString &) {
             QDir().mkpath(folder);
             OtherUser::Give(folder);
             return nullptr;
         },
         QStringLiteral(": belongs to user id 65534")},
        {"a lock held by another user",
         [&](const QString &folder, const QString &) {
             QDir().mkpath(folder);
             chmod(QFile::encodeName(folder).constData(), 0777);
             return asOtherUser({QStringLiteral("/usr/bin/flock"), QStringLiteral("-x"),
                                 folder + QStringLiteral("/3F8B82CD-8068-44BA-AF5E-7C98EC504203"),
                                 QStringLiteral("-c"), QStringLiteral("echo held; sleep 60")});
         },
         QStringLiteral("/3F8B82CD-8068-44BA-AF5E-7C98EC504203: belongs to user id 65534, not to "
                        "user id 0")},
        {"a listener of another user",
         [&](const QString &folder, const QString &socket) {
             QDir().mkpath(folder);
             chmod(QFile::encodeName(folder).constData(), 0777);
             return asOtherUser({QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                                 QStringLiteral("import socket, sys, time\n"
                                                "s = socket.socket(socket.AF_UNIX)\n"
                                                "s.bind(sys.argv[1]); s.listen()\n"
                                                "print('listening', flush=True); time.sleep(60)\n"),
                                 socket});
         },
         QStringLiteral("/TMainForm.ZentrelForVorlane: is a socket of user id 65534, not a socket "
                        "of ours")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run;
        run.captureStandardError();
        // The other user must reach the runtime folder, as in /tmp.
        chmod(QFile::encodeName(QFileInfo(run.runtimeDir()).path()).constData(), 0755);
        const QString folder = run.runtimeDir() + QStringLiteral("/zentrel");
        std::unique_ptr<QProcess> planted(c.plant(folder, run.socketPath()));
        QProcess *zentrel = run.start();
        ASSERT_TRUE(ProgramRun::waitForEnd(zentrel));
        EXPECT_EQ(zentrel->exitCode(), 2);
        const QString refusal = QStringLiteral("cannot start: ") + folder + c.found;
        const QString stderrText = ProgramRun::standardError(zentrel);
        EXPECT_TRUE(stderrText.contains(QStringLiteral("zentrel: ") + refusal))
            << stderrText.toStdString();
        EXPECT_TRUE(run.readAppFile(QStringLiteral("ZentrelError.log"))
                        .contains(QStringLiteral("-Zentrel.Startup:") + refusal));
        if (planted) {
            planted->kill();
            planted->waitForFinished();
        }
    }
}

// ---- The settings file -------------------------------------------------------------

// A settings file Zentrel cannot take as it stands (unreadable, not a
// regular file, over 1 MB, not text) used to be replaced at the end by one
// without the access token. It is left alone now, and the settings go beside
// it; both steps are said on standard error and in the error log.
TEST(HostileLocal, ASettingsFileItCannotTakeIsNeverOverwritten) {
    struct Case {
        const char *what;
        std::function<void(ProgramRun &)> spoil;
        QString reason;
        bool needsAnotherUser; // to be unable to read a file, root must not be the reader
    };
    const Case cases[] = {
        {"mode 000",
         [](ProgramRun &run) { chmod(QFile::encodeName(run.settingsPath()).constData(), 0); },
         QStringLiteral("Permission denied"), true},
        {"a FIFO",
         [](ProgramRun &run) {
             QFile::remove(run.settingsPath());
             mkfifo(QFile::encodeName(run.settingsPath()).constData(), 0600);
             run.giveAway(run.settingsPath());
         },
         QStringLiteral("is a FIFO, not a regular file"), false},
        {"100 MB", [](ProgramRun &run) { QFile(run.settingsPath()).resize(100 * 1000 * 1000); },
         QStringLiteral("is 100000000 bytes, more than the 1048576 allowed"), false},
        {"not text",
         [](ProgramRun &run) {
             QFile f(run.settingsPath());
             f.open(QIODevice::Append);
             f.write("Body=\x92\x6E\x90\x6B\n");
         },
         QStringLiteral("is not text (no valid UTF-8)"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsAnotherUser && geteuid() == 0 && !OtherUser::Available())
            continue; // root reads every file: see OtherUser::SkipReason
        ProgramRun run;
        if (OtherUser::Available())
            run.runAsOtherUser();
        run.captureStandardError();
        run.writeAuthorizedSettings();
        c.spoil(run);
        struct stat before {};
        lstat(QFile::encodeName(run.settingsPath()).constData(), &before);

        QProcess *zentrel = run.start();
        ASSERT_TRUE(run.waitForSocket());
        EXPECT_EQ(terminate(zentrel), 0);
        struct stat after {};
        lstat(QFile::encodeName(run.settingsPath()).constData(), &after);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        const QString newFile = run.settingsPath() + QStringLiteral(".new");
        EXPECT_TRUE(run.readAppFile(QStringLiteral("Zentrel.ini.new"))
                        .startsWith(QStringLiteral("[MainForm]\nLeft=200\n")));

        const QString stderrText = ProgramRun::standardError(zentrel);
        const QString notRead = run.settingsPath() + QStringLiteral(": ") + c.reason +
                                QStringLiteral("; the file is left as it is and the settings "
                                               "will be written to ") +
                                newFile;
        const QString written = QStringLiteral("the settings were written to ") + newFile +
                                QStringLiteral("; ") + run.settingsPath() +
                                QStringLiteral(" was left as it is");
        EXPECT_TRUE(stderrText.contains(QStringLiteral("zentrel: ") + notRead))
            << stderrText.toStdString();
        EXPECT_TRUE(stderrText.contains(QStringLiteral("zentrel: ") + written))
            << stderrText.toStdString();
        const QString errors = run.readAppFile(QStringLiteral("ZentrelError.log"));
        EXPECT_TRUE(errors.contains(QStringLiteral("-TMainForm.FormCreate:") + notRead));
        EXPECT_TRUE(errors.contains(QStringLiteral("-TMainForm.FormDestroy:") + written));
    }
}

// A folder that turned read-only (or full) under the program: the settings
// cannot be written, nor can the log. This used to end with status 0 and not
// a word; now standard error says it and the status is 3.
TEST(HostileLocal, SettingsThatCannotBeWrittenEndWithAMessageAndStatusThree) {
    if (geteuid() == 0 && !OtherUser::Available())
        GTEST_SKIP() << OtherUser::SkipReason;
    ProgramRun run;
    if (OtherUser::Available())
        run.runAsOtherUser();
    run.captureStandardError();
    QProcess *zentrel = run.start();
    ASSERT_TRUE(run.waitForSocket());
    ASSERT_EQ(chmod(QFile::encodeName(run.appDir()).constData(), 0555), 0);
    EXPECT_EQ(terminate(zentrel), 3);
    chmod(QFile::encodeName(run.appDir()).constData(), 0755);
    const QString stderrText = ProgramRun::standardError(zentrel);
    EXPECT_TRUE(stderrText.contains(QStringLiteral("zentrel: the settings could not be written: ") +
                                    run.settingsPath() + QStringLiteral(": ")))
        << stderrText.toStdString();
    EXPECT_FALSE(QFileInfo::exists(run.settingsPath()));
}

} // namespace
