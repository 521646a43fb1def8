/*
 * Checks the desktop entry that starts Zentrel at login, from the quoting of the program path to
 * the file on disk. One test writes the entry into a temporary folder, reads it back line by line,
 * rewrites it for another path and removes it again. The others feed in paths that need escaping
 * or cannot be written at all, and a folder that cannot be created. The real autostart folder of
 * the user is not touched, because each call is given its file name.
 */
#include "platform/autostart.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty list, so the caller has to check for that before it
// takes the first line.
QStringList linesOf(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(Autostart, ExecArgumentIsQuotedAndEscaped) {
    // An Exec value is escaped twice, first for the quoted argument and then as a string value. A
    // double quote therefore becomes \" and then \\", and one backslash ends as four. "%" is
    // doubled because it starts a field code. A path with a control character gives an empty
    // argument.
    struct Case {
        const char *path, *argument;
    } cases[] = {
        {"/usr/bin/zentrel", R"("/usr/bin/zentrel")"},
        {"/home/u/my programs/zentrel", R"("/home/u/my programs/zentrel")"},
        {"/home/u/a\"b/zentrel", R"("/home/u/a\\"b/zentrel")"},
        {"/home/u/$HOME/zentrel", R"("/home/u/\\$HOME/zentrel")"},
        {"/home/u/`x`/zentrel", R"("/home/u/\\`x\\`/zentrel")"},
        {"/home/u/a\\b/zentrel", R"("/home/u/a\\\\b/zentrel")"},
        {"/home/u/100%/zentrel", R"("/home/u/100%%/zentrel")"},
        {"/home/u/地震/zentrel", R"("/home/u/地震/zentrel")"},
        {"/home/u/a\nb/zentrel", ""},
        {"/home/u/a\tb/zentrel", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesktopExecArgument(QString::fromUtf8(c.path)), QString::fromUtf8(c.argument))
            << c.path;
}

TEST(Autostart, TheFileAppearsWithItsKeysAndGoes) {
    QTemporaryDir config;
    // The autostart folder does not exist yet.
    const QString file = config.filePath(QStringLiteral("autostart/zentrel.desktop"));
    const QString program = QStringLiteral("/opt/my zentrel/zentrel");
    QString error;
    EXPECT_FALSE(AutostartEnabled(file));

    ASSERT_TRUE(EnableAutostart(file, program, error)) << error.toStdString();
    EXPECT_TRUE(AutostartEnabled(file));
    const QStringList lines = linesOf(file);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("[Desktop Entry]"));
    for (const char *line : {"Type=Application", "Name=Zentrel", "Exec=\"/opt/my zentrel/zentrel\"",
                             "TryExec=/opt/my zentrel/zentrel", "Icon=zentrel", "Terminal=false",
                             "X-GNOME-Autostart-enabled=true", "X-GNOME-Autostart-Delay=10",
                             "X-KDE-autostart-after=panel", "X-LXQt-Need-Tray=true"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;
    // Qt keeps permissions as hexadecimal digits for owner, user, group and others. The mask drops
    // the owner digit, which repeats the user's here, so 0x0600 means that only the user may read
    // and write.
    EXPECT_EQ(QFileInfo(file).permissions() & 0x0777, QFile::Permissions(0x0600));
    EXPECT_EQ(QFileInfo(config.filePath(QStringLiteral("autostart"))).permissions() & 0x0777,
              QFile::Permissions(0x0700));

    // The desktop's own checker agrees.
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The checker is an optional tool, so without it this part is passed over and the test can
    // still succeed.
    if (!validator.isEmpty()) {
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(validator, {file});
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
        // The message above reads the output only when its check fails. On success the output is
        // still unread here, and even a mere warning would be found.
        EXPECT_TRUE(check.readAll().isEmpty());
    }

    // Rewritten; a backslash is escaped in both keys, each by its own rules.
    ASSERT_TRUE(EnableAutostart(file, QStringLiteral("/opt/a\\b/zentrel"), error));
    EXPECT_TRUE(linesOf(file).contains(QStringLiteral(R"(Exec="/opt/a\\\\b/zentrel")")));
    // TryExec is a plain string value, not a quoted argument, so one backslash becomes two and not
    // four as in Exec.
    EXPECT_TRUE(linesOf(file).contains(QStringLiteral(R"(TryExec=/opt/a\\b/zentrel)")));

    ASSERT_TRUE(DisableAutostart(file, error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(DisableAutostart(file, error)); // already gone
}

TEST(Autostart, FailuresSayWhatAndLeaveNoFile) {
    QTemporaryDir config;
    // A plain file takes the name of the folder, so the folder cannot be created.
    QFile(config.filePath(QStringLiteral("autostart"))).open(QIODevice::WriteOnly); // a file
    const QString blocked = config.filePath(QStringLiteral("autostart/zentrel.desktop"));
    QString error;
    EXPECT_FALSE(EnableAutostart(blocked, QStringLiteral("/usr/bin/zentrel"), error));
    EXPECT_TRUE(error.contains(config.filePath(QStringLiteral("autostart"))))
        << error.toStdString();

    const QString file = config.filePath(QStringLiteral("zentrel.desktop"));
    // Cleared so that the check below cannot pass on the message of the first failure.
    error.clear();
    EXPECT_FALSE(EnableAutostart(file, QStringLiteral("/home/u/a\nb/zentrel"), error));
    EXPECT_FALSE(error.isEmpty());
    // The path is refused before anything is left on disk.
    EXPECT_FALSE(QFileInfo::exists(file));
}

} // namespace
