// vorlane-sim as a second process, talking to a real message server and link.
#include "link/fakelinkhost.h"
#include "link/linkmessages.h"
#include "platform/messageserver.h"
#include "platform/runtimedir.h"
#include "platform/sharedmemory.h"
#include "platform/testnames.h"
#include "support/tempappdir.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int WaitMsecs = 10000;

// Puts the message server in the test process and the simulator in a child process, joined by a
// socket and a shared memory name made for this fixture. Frames are collected in order of arrival.
class WithSimulator : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        // The folder of the socket must exist before the server can listen in it.
        ASSERT_TRUE(EnsurePrivateDir(dir.filePath(QStringLiteral("run")), error));
        ASSERT_TRUE(server.listen(socketPath, error)) << error.toStdString();
        QObject::connect(&server, &MessageServer::messageReceived,
                         [this](const LinkFrame &f) { frames.push_back(f); });
        sim.setProgram(QStringLiteral(ZENTREL_BINARY_DIR "/tools/vorlane-sim/vorlane-sim"));
    }
    // Matters most when an ASSERT left the test with the simulator still holding. A killed process
    // cannot remove its shared memory name, so it is unlinked here; after a normal end the name is
    // already gone and the error is of no interest.
    void TearDown() override {
        if (sim.state() != QProcess::NotRunning) {
            sim.kill();
            sim.waitForFinished();
        }
        QString ignored;
        SharedMemoryObject::unlink(name, ignored);
    }

    // Can be called again once the last run has ended, as the arguments are replaced and not added
    // to. A failed ASSERT leaves only this helper, not the test that called it.
    void start(const QStringList &commands) {
        sim.setArguments(
            QStringList{QStringLiteral("--name"), name, QStringLiteral("--socket"), socketPath} +
            commands);
        sim.start();
        ASSERT_TRUE(sim.waitForStarted());
    }
    // Waits in the event loop, so that the server keeps handling messages.
    bool waitFor(const std::function<bool()> &condition) {
        return QTest::qWaitFor(condition, WaitMsecs);
    }
    // After terminate() this is more than a wait: a process that SIGTERM simply killed would count
    // as crashed, so true means the simulator caught the signal and left with code 0.
    bool finished() {
        return waitFor([&] { return sim.state() == QProcess::NotRunning; }) &&
               sim.exitStatus() == QProcess::NormalExit && sim.exitCode() == 0;
    }
    // Returns the full path. The file is closed on return, so its content is complete before the
    // simulator opens it.
    QString writeFile(const QString &fileName, const QByteArray &text) {
        QFile file(dir.filePath(fileName));
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return file.fileName();
    }
    // Linux shows POSIX shared memory objects as files in /dev/shm. The two parts are joined
    // without a separator, so name has to bring its own leading slash.
    bool nameExists() const { return QFile::exists(QStringLiteral("/dev/shm") + name); }

    TempAppDir appDir;
    QTemporaryDir dir;
    // Built from dir, which therefore has to be declared above it.
    QString socketPath = dir.filePath(QStringLiteral("run/") + MessageServer::socketName());
    QString name = UniqueShmName("sim");
    MessageServer server;
    std::vector<LinkFrame> frames;
    QProcess sim;
};

TEST_F(WithSimulator, ItsRecordsAndMessagesReachTheLink) {
    FakeHost host;
    QStringList queue;
    // Zentrel first, then Vorlane: the reader finds no mapping at start.
    VorlaneLink link(
        host, [&](const QString &line) { queue << line; },
        std::make_unique<TMMFileStringList>(false, false, MappingNames{name, name}));
    QObject::connect(&server, &MessageServer::messageReceived,
                     [&](const LinkFrame &f) { link.handleMessage(f); });

    start({"record", "0,20240101161009,1,0,x,y,z,石川県能登地方,390,37.50N 137.20E", "add",
           "5,second", "data", "area", "123", "popup", "9", "10", "5", "send", "0x442", "0", "0",
           "show", "close", "hold"});
    // Closing is the last message sent, so once it has been handled the earlier ones have been
    // too.
    ASSERT_TRUE(waitFor([&] { return host.closed == 1; }));
    // The mapping lives while its writer runs, as on Windows: end it only now.
    sim.terminate();
    ASSERT_TRUE(finished());

    EXPECT_EQ(queue, (QStringList{"0,20240101161009,1,0,x,y,z,石川県能登地方,390,37.50N 137.20E",
                                  "5,second"}));
    EXPECT_EQ(link.currentAreaCode(), 123);
    // The 5 given to popup is binary 101 and arrives as the flags true, false, true.
    EXPECT_EQ(host.popup, (VorlanePopupSet{true, false, true, 9, 10}));
    EXPECT_EQ(host.shown, 1);
    // record, data, area, popup, send, show and close send one frame each; add only stores its
    // line and hold only waits. That puts the frame of send at index 4.
    ASSERT_EQ(frames.size(), 7u);
    EXPECT_EQ(frames[4], (LinkFrame{0x442, 0, 0}));
    EXPECT_FALSE(nameExists()); // removed when the simulator ended
    EXPECT_TRUE(appDir.errorLogLines().isEmpty());
}

// A replay that overflows the list: the simulator clears it and announces the reset.
TEST_F(WithSimulator, ReplayRollsAFullListOverWithInit) {
    // The first line is a comment and must not count as a record. The records end in CR LF, yet
    // the reader below gets them without the CR.
    QByteArray lines = "# 33 records\n";
    for (int i = 0; i < 33; ++i)
        lines += "7," + QByteArray::number(i) + "\r\n";
    start({"replay", "--pace", "0", writeFile(QStringLiteral("many.txt"), lines), "hold"});
    ASSERT_TRUE(waitFor([&] { return frames.size() == 34; }));

    // The list takes 31 records, numbers 0 to 30. Number 31 no longer fits, so the list is
    // cleared, the reset is sent, and 31 and 32 are stored and announced: 31 + 1 + 2 = 34 frames.
    std::vector<LinkFrame> expected(31, LinkFrame{WM_LINK_DATA, 0, 0});
    expected.push_back({WM_LINK_INIT, 0, 0});
    expected.insert(expected.end(), 2, LinkFrame{WM_LINK_DATA, 0, 0});
    EXPECT_EQ(frames, expected);
    TMMFileStringList reader(false, false, MappingNames{name, name});
    EXPECT_EQ(reader.Count(), 2);
    EXPECT_EQ(reader.GetString(0), QStringLiteral("7,31"));
    EXPECT_EQ(reader.GetString(1), QStringLiteral("7,32"));

    sim.terminate(); // SIGTERM ends the hold; the name goes with it
    ASSERT_TRUE(finished());
    EXPECT_FALSE(nameExists());
}

TEST_F(WithSimulator, ReplayNowMovesEveryTimeStampBySameAmount) {
    const QByteArray records =
        "0,20240101161009,1,0,20240101161019,20240101161020,20240101161009,A,390,X,5.9\n"
        "5,20240101161015,1,4.5,05,390987,0004\n"
        "3,20240101171500,2\n";
    start({"replay", "--now", "--pace", "0", writeFile(QStringLiteral("r.txt"), records), "hold"});
    ASSERT_TRUE(waitFor([&] { return frames.size() == 3; }));
    const QDateTime now = QDateTime::currentDateTime();

    TMMFileStringList reader(false, false, MappingNames{name, name});
    const QStringList eew = reader.GetString(0).split(QLatin1Char(','));
    const QStringList kmm = reader.GetString(1).split(QLatin1Char(','));
    auto stamp = [](const QString &s) {
        return QDateTime::fromString(s, QStringLiteral("yyyyMMddHHmmss"));
    };
    // Field 6, 16:10:09 in the file, is the origin moved to the present. The others keep their
    // distance from it: 16:10:19 stays 10 seconds later, 16:10:20 stays 11, and the KMM detection
    // at 16:10:15 stays 6.
    const QDateTime origin = stamp(eew[6]);
    ASSERT_TRUE(origin.isValid());
    // Leaves room for the time between the simulator's reading of the clock and the test's.
    EXPECT_LE(qAbs(origin.secsTo(now)), 60);
    EXPECT_EQ(origin.secsTo(stamp(eew[4])), 10);
    EXPECT_EQ(origin.secsTo(stamp(eew[5])), 11);
    EXPECT_EQ(origin.secsTo(stamp(kmm[1])), 6);
    // In the file this field has the same digits as field 6, so the position decides what moves,
    // not the look of the text.
    EXPECT_EQ(eew[1], QStringLiteral("20240101161009")); // the earthquake id is no time stamp
    EXPECT_EQ(kmm.mid(2).join(QLatin1Char(',')), QStringLiteral("1,4.5,05,390987,0004"));
    // A record of kind 3 has only the id and the number, so nothing in it moves.
    EXPECT_EQ(reader.GetString(2), QStringLiteral("3,20240101171500,2"));

    sim.terminate();
    ASSERT_TRUE(finished());
}

TEST_F(WithSimulator, ReadsCommandsFromStandardInputAndRefusesBadOnes) {
    start({});
    // The comment and the empty line are skipped, and the text after "add" is taken as one
    // argument with its spaces.
    sim.write("# a comment\n\nadd 0,a b c\ndata\nwait 0\n");
    ASSERT_TRUE(waitFor([&] { return frames.size() == 1; }));
    TMMFileStringList reader(false, false, MappingNames{name, name});
    EXPECT_EQ(reader.GetString(0), QStringLiteral("0,a b c"));
    sim.write("area twelve\n");
    // finished() will not do here, as it asks for exit code 0.
    ASSERT_TRUE(waitFor([&] { return sim.state() == QProcess::NotRunning; }));
    EXPECT_EQ(sim.exitCode(), 1);
    EXPECT_FALSE(nameExists());

    start({"area"}); // missing argument: refused before anything is created
    ASSERT_TRUE(waitFor([&] { return sim.state() == QProcess::NotRunning; }));
    EXPECT_EQ(sim.exitCode(), 2);
    // Still the one frame from "data": neither refused command sent anything.
    EXPECT_EQ(frames.size(), 1u);
}

// A command FIFO: SIGTERM ends the wait for its writer, and the wait for the
// next line of a writer that has fallen silent; the name goes with it.
TEST_F(WithSimulator, ACommandFifoEndsOnSigtermWhileItWaitsForALine) {
    const QString fifo = dir.filePath(QStringLiteral("commands"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    start({"--file", fifo}); // no writer yet
    // Time for the simulator to reach its wait for a writer, which nothing visible announces.
    QTest::qWait(300);
    sim.terminate();
    ASSERT_TRUE(finished());
    EXPECT_FALSE(nameExists());

    start({"--file", fifo});
    // Opening a FIFO for writing blocks until a reader has it open, so no delay is needed this
    // time.
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "data\n", 5), 5);
    // The frame shows that the line was read, so the simulator goes on to wait for the next one.
    ASSERT_TRUE(waitFor([&] { return frames.size() == 1; }));
    sim.terminate(); // the writer stays, silent
    // EXPECT and not ASSERT, so that the writer is closed in either case. It stays open until then
    // because closing it would give the simulator end of file, another way to end.
    EXPECT_TRUE(finished());
    EXPECT_FALSE(nameExists());
    ::close(writer);
}

} // namespace
