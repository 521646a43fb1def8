/*
 * Checks the command line by its results alone: a table of argument lists goes through
 * ParseCommandLine, and the texts of HelpText and VersionText are compared with fixed words and
 * paths. No window or program is started and nothing is shared between the tests, so they can run
 * in any order.
 */
#include "app/commandline.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using Action = CommandLine::Action;

TEST(CommandLine, OptionsAndArguments) {
    // Order within a row matters: "-x" before "--help" expects the error, while "again" before
    // "--help" still expects the help, so a plain argument does not end the search for options.
    struct Case {
        QStringList arguments;
        Action action;
        const char *error;
    } cases[] = {
        {{}, Action::Run, ""},
        {{"again"}, Action::Run, ""}, // an argument: runs beside another instance
        {{""}, Action::Run, ""},
        {{"-"}, Action::Run, ""},
        {{"--help"}, Action::Help, ""},
        {{"-h"}, Action::Help, ""},
        {{"again", "--help"}, Action::Help, ""},
        {{"--version"}, Action::Version, ""},
        {{"-v"}, Action::Version, ""},
        {{"--bogus"}, Action::Error, "unknown option --bogus"},
        {{"-x", "--help"}, Action::Error, "unknown option -x"},
        {{"again", "-help"}, Action::Error, "unknown option -help"},
        // Qt's own options pass, with their values.
        {{"-platform", "offscreen"}, Action::Run, ""},
        {{"--platform", "offscreen", "again"}, Action::Run, ""},
        {{"-style=fusion"}, Action::Run, ""},
        {{"-reverse", "-session", "abc"}, Action::Run, ""},
        {{"-platform"}, Action::Error, "option -platform needs a value"},
        {{"-reverse=1"}, Action::Error, "unknown option -reverse=1"},
        // After "--" everything is an argument.
        {{"--", "--help", "-x"}, Action::Run, ""},
    };
    for (const Case &c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        // Names the failing row by its arguments; the rows {} and {""} both show an empty text
        // here.
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.error, QString::fromUtf8(c.error));
    }
}

TEST(CommandLine, HelpNamesTheFoldersInUse) {
    // The three folders differ, so a line of the help that took the wrong one would fail.
    const UserFolders installed{false, QStringLiteral("/home/u/.config/zentrel"),
                                QStringLiteral("/home/u/.local/state/zentrel"),
                                QStringLiteral("/home/u/.local/share/zentrel")};
    const QString help = HelpText(installed);
    EXPECT_TRUE(help.startsWith(QStringLiteral("Usage: zentrel ")));
    EXPECT_TRUE(help.contains(QStringLiteral("--version")));
    EXPECT_TRUE(help.contains(QStringLiteral("Files (in your folders;")));
    EXPECT_TRUE(help.contains(QStringLiteral("settings  /home/u/.config/zentrel/Zentrel.ini\n")));
    EXPECT_TRUE(help.contains(QStringLiteral("logs      /home/u/.local/state/zentrel\n")));
    EXPECT_TRUE(help.contains(QStringLiteral("pictures  /home/u/.local/share/zentrel/UpImages\n")));

    // With true as the first value the heading changes to "beside the program", and all three
    // folders may be the same.
    const QString portable = HelpText(
        {true, QStringLiteral("/opt/z"), QStringLiteral("/opt/z"), QStringLiteral("/opt/z")});
    EXPECT_TRUE(portable.contains(QStringLiteral("Files (beside the program):")));
    EXPECT_TRUE(portable.contains(QStringLiteral("settings  /opt/z/Zentrel.ini\n")));
}

TEST(CommandLine, VersionIsOneLine) {
    // At least two number groups are needed: "zentrel 1.2" and "zentrel 1.2.3" match, "zentrel 1"
    // does not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^zentrel \\d+\\.\\d+(\\.\\d+)*\n$"))
                    .match(VersionText())
                    .hasMatch())
        << VersionText().toStdString();
}

} // namespace
