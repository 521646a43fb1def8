// The real zentrel's command line: what it answers at once, without a
// display, and what it leaves to the single-instance rule.
#include "programrun.h"

#include <QDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// The -1 stays when the program timed out, and also stands for a crash, so neither passes for an
// exit status.
struct Answer {
    int exitCode = -1;
    QString out, err;
};

// Uses its own QProcess because ProgramRun::start() discards standard output; the run supplies
// only the environment and the folders.
Answer runWithoutDisplay(const ProgramRun &run, const QStringList &arguments) {
    QProcessEnvironment env = run.environment();
    // environment() sets QT_QPA_PLATFORM to offscreen, which would let Qt start without a display,
    // so it has to go as well.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    QProcess zentrel;
    zentrel.setProcessEnvironment(env);
    zentrel.start(BinaryPath("src/app/zentrel"), arguments);
    if (!zentrel.waitForFinished(15000)) {
        zentrel.kill();
        zentrel.waitForFinished();
        return {};
    }
    return {zentrel.exitStatus() == QProcess::NormalExit ? zentrel.exitCode() : -1,
            QString::fromLocal8Bit(zentrel.readAllStandardOutput()),
            QString::fromLocal8Bit(zentrel.readAllStandardError())};
}

TEST(CommandLine, HelpVersionAndWrongOptionsNeedNoDisplay) {
    ProgramRun run;
    const Answer help = runWithoutDisplay(run, {QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: zentrel ")));
    EXPECT_TRUE(help.out.contains(QStringLiteral("Files (beside the program):")));
    // The path must be the one under this run's ZENTREL_APPDIR, and the line must end right after
    // it.
    EXPECT_TRUE(
        help.out.contains(QStringLiteral("settings  ") + run.settingsPath() + QLatin1Char('\n')))
        << help.out.toStdString();

    const Answer version = runWithoutDisplay(run, {QStringLiteral("-v")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("zentrel "))) << version.out.toStdString();
    EXPECT_EQ(version.out.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(version.err.isEmpty()) << version.err.toStdString();

    const Answer wrong = runWithoutDisplay(run, {QStringLiteral("--bogus")});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.out.isEmpty());
    EXPECT_TRUE(wrong.err.startsWith(QStringLiteral("zentrel: unknown option --bogus\n")))
        << wrong.err.toStdString();

    // None of them started the program: no socket, no files.
    EXPECT_FALSE(QFileInfo::exists(run.socketPath()));
    // Only files are listed, because the run itself made the UpImages folder.
    EXPECT_EQ(QDir(run.appDir()).entryList(QDir::Files), QStringList());
}

// With one instance up, a start without arguments of its own ends at once with status 0, while one
// with an argument goes on running. Qt's "-platform offscreen" must not count as such an argument;
// "again" does.
TEST(CommandLine, QtOptionsAreNoArgumentForTheInstanceRule) {
    ProgramRun run;
    QProcess *first = run.start();
    ASSERT_TRUE(run.waitForSocket());

    QProcess *refused = run.start({QStringLiteral("-platform"), QStringLiteral("offscreen")});
    ASSERT_TRUE(ProgramRun::waitForEnd(refused, 10000));
    EXPECT_EQ(refused->exitCode(), 0);

    QProcess *second = run.start(
        {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("again")});
    // False means the process was still alive after 1.5 s.
    EXPECT_FALSE(second->waitForFinished(1500)); // it runs beside the first

    ::kill(pid_t(second->processId()), SIGTERM);
    ::kill(pid_t(first->processId()), SIGTERM);
    EXPECT_TRUE(ProgramRun::waitForEnd(second));
    EXPECT_TRUE(ProgramRun::waitForEnd(first));
}

} // namespace
