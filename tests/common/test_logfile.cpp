/*
 * Checks how log lines are built, appended and reported when the file cannot be written. Each test
 * that writes works in its own temporary folder and reads the file back from there. The plain
 * writers raise an error to the caller, while the OrWarn form turns it into a line on standard
 * error. That form remembers an outage between calls, so its cases depend on their order.
 */
#include "common/error.h"
#include "common/logfile.h"
#include "support/tempappdir.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(LogFile, LineFormatIsExact) {
    const QDateTime t(QDate(2014, 4, 13), QTime(22, 49, 2));
    EXPECT_EQ(FormatLogLine(t, QStringLiteral("From Vorlane"), QStringLiteral("Data Received")),
              QStringLiteral("2014/04/13 22:49:02-From Vorlane:Data Received"));
    // Both separators stay even when the source and the message are empty.
    EXPECT_EQ(FormatLogLine(t, QString(), QString()), QStringLiteral("2014/04/13 22:49:02-:"));
}

TEST(LogFile, AppendsUtf8LinesWithCrLfAndNoByteOrderMark) {
    TempAppDir dir;
    WriteInfoLog(QStringLiteral("From Vorlane"), QStringLiteral("Data Received"));
    WriteInfoLog(QStringLiteral("Info: PostTweet"), QStringLiteral("地震 OK"));
    WriteErrorLog(QStringLiteral("TOptionsForm.PostTweet"), QStringLiteral("line1\r\nline2"));

    const QByteArray info = dir.read(QStringLiteral("ZentrelInfo.log"));
    // The time comes from the clock, so only its shape is checked. The anchors make sure that the
    // file holds these two lines and nothing else.
    const QRegularExpression shape(
        QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d-From Vorlane:Data Received\r\n"
                       "\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d-Info: PostTweet:地震 OK\r\n$"));
    EXPECT_TRUE(shape.match(QString::fromUtf8(info)).hasMatch()) << info.toStdString();
    EXPECT_FALSE(info.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(info.contains("\xE5\x9C\xB0\xE9\x9C\x87")); // 地震 as UTF-8

    const QStringList errors = dir.errorLogLines();
    ASSERT_EQ(errors.size(), 2); // the message's own line break continues on the next line
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("-TOptionsForm.PostTweet:line1")));
    EXPECT_EQ(errors[1], QStringLiteral("line2"));
}

TEST(LogFile, KeepsOlderLines) {
    TempAppDir dir;
    AppendLogLine(dir.file(QStringLiteral("x.log")), QStringLiteral("first"));
    AppendLogLine(dir.file(QStringLiteral("x.log")), QStringLiteral("second"));
    EXPECT_EQ(dir.read(QStringLiteral("x.log")), QByteArray("first\r\nsecond\r\n"));
}

TEST(LogFile, UnwritableFileRaisesToTheCaller) {
    TempAppDir dir;
    // The folder does not exist and appending does not create it, so opening the file fails.
    EXPECT_THROW(AppendLogLine(dir.file(QStringLiteral("missing/x.log")), QStringLiteral("x")),
                 ZentrelError);
}

// WriteInfoLog still raises; WriteInfoLogOrWarn never does, and says on
// standard error once that the log is gone, until it can be written again.
TEST(LogFile, InfoLogOrWarnNeverRaisesAndWarnsOncePerOutage) {
    TempAppDir dir;
    const QString infoLog = dir.file(QStringLiteral("ZentrelInfo.log"));
    // The rows are steps of one run, not independent cases. Row 1 warns of an outage, row 2 stays
    // silent, row 3 writes and so ends it, and row 4 warns again.
    struct Case {
        bool writable;
        bool raisesPlain; // what WriteInfoLog does
        bool warns;       // a line on standard error
    } cases[] = {
        {true, false, false}, {false, true, true},
        {false, true, false},                      // the same outage: already said
        {true, false, false}, {false, true, true}, // a new outage
    };
    int step = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(step++);
        // A folder in the log's place cannot be opened as a file, not even by root.
        if (c.writable) {
            // Removes the folder an earlier row left; on the first row there is none and the call
            // does nothing.
            QDir().rmdir(infoLog);
        } else {
            // The file has to go first, since a folder cannot be created under a name that is
            // taken.
            QFile::remove(infoLog);
            QDir().mkpath(infoLog);
        }
        testing::internal::CaptureStderr();
        EXPECT_NO_THROW(
            WriteInfoLogOrWarn(QStringLiteral("From Vorlane"), QStringLiteral("Close")));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(!err.empty(), c.warns) << err;
        if (c.warns) {
            const QString line = QString::fromStdString(err);
            // The line names the path and then the reason, whose wording is left open.
            EXPECT_TRUE(
                line.startsWith(QStringLiteral("Zentrel: the info log cannot be written: ") +
                                infoLog + QStringLiteral(": ")))
                << err;
            EXPECT_EQ(line.count(QLatin1Char('\n')), 1) << err;
        }
        if (c.writable) {
            EXPECT_TRUE(dir.infoLogLines().last().endsWith(QStringLiteral("-From Vorlane:Close")));
        }
        // This runs after the capture and shows that the log is still unwritable in the row that
        // gave no warning.
        if (c.raisesPlain) {
            EXPECT_THROW(WriteInfoLog(QStringLiteral("x"), QStringLiteral("y")), ZentrelError);
        }
    }
}

} // namespace
