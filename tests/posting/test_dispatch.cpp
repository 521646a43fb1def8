/*
 * Checks how DispatchLine picks a path for a record line from its first character and, for kind 8,
 * from the source it came from. RecordingTarget stands behind it and notes each call. The tables
 * pair a line with the one call expected, or with nullptr where nothing may be called.
 */
#include "common/error.h"
#include "posting/dispatch.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Records which path each line reached.
struct RecordingTarget : DispatchTarget {
    // Each entry is a prefix for the method and then the line as received, so one comparison
    // checks the path, the unchanged text and that there was no second call.
    QStringList calls;
    void PostTweet(const QString &line) override { calls << QStringLiteral("EEW ") + line; }
    void PostKMMTweet(const QString &line) override { calls << QStringLiteral("KMM ") + line; }
    void PostQuakeInfo(const QString &line) override { calls << QStringLiteral("INFO ") + line; }
    void handleKind7(const QString &line) override { calls << QStringLiteral("7 ") + line; }
};

// The number before the comma is not read as a whole: "12,x" goes the way of kind 1, and "3" needs
// no comma. An empty line is dropped without an exception.
TEST(Dispatch, KindsByFirstCharacterOnly) {
    struct Case {
        const char *line;
        const char *call; // nullptr: consumed without effect
    } cases[] = {{"12,x", "EEW 12,x"}, {"4,x", "EEW 4,x"}, {"3", "EEW 3"},
                 {"5,a", "KMM 5,a"},   {"7,x", "7 7,x"},   {"6,x", nullptr},
                 {"8", nullptr},       {"9,x", nullptr},   {"", nullptr}};
    for (const auto &c : cases) {
        RecordingTarget t;
        DispatchLine(QString::fromUtf8(c.line), t);
        EXPECT_EQ(t.calls, c.call ? QStringList{QString::fromUtf8(c.call)} : QStringList{})
            << c.line;
    }
}

// Vorlane never sends kind 8: only the feed's earthquake information has a path.
TEST(Dispatch, KindEightHasAPathOnlyForTheFeed) {
    // The first two rows hold the same line, so the source alone decides between them. The rows
    // after them show that the feed's other kinds go the usual way.
    struct Case {
        const char *line;
        RecordSource source;
        const char *call;
    } cases[] = {{"8,id,DetailScale", RecordSource::Feed, "INFO 8,id,DetailScale"},
                 {"8,id,DetailScale", RecordSource::Vorlane, nullptr},
                 {"0,x", RecordSource::Feed, "EEW 0,x"},
                 {"3,x", RecordSource::Feed, "EEW 3,x"},
                 {"6,x", RecordSource::Feed, nullptr}};
    for (const auto &c : cases) {
        RecordingTarget t;
        DispatchLine(QString::fromUtf8(c.line), t, c.source);
        EXPECT_EQ(t.calls, c.call ? QStringList{QString::fromUtf8(c.call)} : QStringList{})
            << c.line << " from " << RecordSourceName(c.source).toStdString();
    }
}

// The message quotes the offending character, a space included. 全 takes three bytes in UTF-8 but
// is quoted whole, so the check works on characters and not on bytes.
TEST(Dispatch, AFirstCharacterThatIsNoDigitThrowsTheConversionMessage) {
    const struct {
        const char *line;
        const char *message;
    } cases[] = {{"X,1", "''X'' は整数ではありません"},
                 {" ,2", "'' '' は整数ではありません"},
                 {"全,3", "''全'' は整数ではありません"}};
    for (const auto &c : cases) {
        RecordingTarget t;
        try {
            DispatchLine(QString::fromUtf8(c.line), t);
            ADD_FAILURE() << c.line << " did not throw";
        } catch (const ZentrelError &e) {
            EXPECT_EQ(ExceptionMessage(e), QString::fromUtf8(c.message)) << c.line;
        }
        // The exception must come before any path is taken.
        EXPECT_TRUE(t.calls.isEmpty());
    }
}

} // namespace
