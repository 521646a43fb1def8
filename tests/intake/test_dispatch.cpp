/*
 * Drives DispatchTick over small in-memory queues and checks which DispatchTarget method each line
 * reaches. A tick takes at most one line off the RecordQueue, picks the path by the line's first
 * character and hands the whole line over. RecordingTarget logs the calls in order and can throw
 * on demand. Bad lines and throwing paths end up in the error log, which the tests read back
 * through TempAppDir.
 */
#include "common/error.h"
#include "intake/dispatch.h"
#include "intake/recordqueue.h"
#include "support/tempappdir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Records which path each line reached, in order.
struct RecordingTarget : DispatchTarget {
    QStringList calls;
    bool throwOnEew = false;
    void PostTweet(const QString &line) override {
        calls << QStringLiteral("EEW ") + line;
        // The call is recorded before the throw, so a test can still see that the path was
        // reached.
        if (throwOnEew)
            throw ZentrelError(QStringLiteral("boom"));
    }
    void PostKMMTweet(const QString &line) override { calls << QStringLiteral("KMM ") + line; }
    void handleKind7(const QString &line) override { calls << QStringLiteral("7 ") + line; }
};

RecordQueue queueOf(const QStringList &lines) {
    RecordQueue q;
    for (const QString &l : lines)
        q.add(l);
    return q;
}

TEST(Dispatch, OneLinePerTickInQueueOrder) {
    TempAppDir dir;
    RecordQueue q = queueOf({"5,a", "1,b", "0,c"});
    RecordingTarget t;
    for (int tick = 1; tick <= 3; ++tick) {
        EXPECT_TRUE(DispatchTick(q, true, t));
        EXPECT_EQ(t.calls.size(), tick);
    }
    // Kind 5 goes to PostKMMTweet, kinds 1 and 0 to PostTweet; each target gets the full line,
    // kind included.
    EXPECT_EQ(t.calls, QStringList({"KMM 5,a", "EEW 1,b", "EEW 0,c"}));
    EXPECT_FALSE(DispatchTick(q, true, t)); // empty queue: nothing visible happens
    EXPECT_TRUE(dir.errorLogLines().isEmpty());
}

TEST(Dispatch, KindsByFirstCharacterOnly) {
    TempAppDir dir;
    struct Case {
        const char *line;
        // "12,x" goes the way of kind 1, since the second digit is not looked at, and a bare "3"
        // without a comma is still a valid line.
        const char *call; // nullptr: consumed without effect
    } cases[] = {{"12,x", "EEW 12,x"}, {"4,x", "EEW 4,x"}, {"3", "EEW 3"},  {"7,x", "7 7,x"},
                 {"6,x", nullptr},     {"8", nullptr},     {"9,x", nullptr}};
    for (const auto &c : cases) {
        RecordQueue q = queueOf({QString::fromUtf8(c.line)});
        RecordingTarget t;
        EXPECT_TRUE(DispatchTick(q, true, t));
        // The line is used up even when its kind calls nothing, so kinds 6, 8 and 9 cannot block
        // the queue.
        EXPECT_EQ(q.count(), 0);
        EXPECT_EQ(t.calls, c.call ? QStringList{QString::fromUtf8(c.call)} : QStringList{})
            << c.line;
    }
    EXPECT_TRUE(dir.errorLogLines().isEmpty()); // kinds 6 to 9 leave no trace
}

TEST(Dispatch, BadFirstCharacterIsLoggedAndDropped) {
    TempAppDir dir;
    RecordQueue q = queueOf({"X,1", " ,2", "全,3", "0,next"});
    RecordingTarget t;
    // Four ticks for four lines: each bad line costs a tick of its own, and only the fourth tick
    // reaches "0,next".
    for (int i = 0; i < 4; ++i)
        DispatchTick(q, true, t);
    EXPECT_EQ(t.calls, QStringList{"EEW 0,next"});
    const QStringList errors = dir.errorLogLines();
    ASSERT_EQ(errors.size(), 3);
    EXPECT_TRUE(errors[0].endsWith(
        QStringLiteral("-TOptionsForm.MakeList.Timer1Timer:''X'' は整数ではありません")));
    EXPECT_TRUE(errors[1].endsWith(QStringLiteral("Timer1Timer:'' '' は整数ではありません")));
    EXPECT_TRUE(errors[2].endsWith(QStringLiteral("Timer1Timer:''全'' は整数ではありません")));
}

TEST(Dispatch, FailureOfAPathIsLoggedAndTheLineNotPutBack) {
    TempAppDir dir;
    RecordQueue q = queueOf({"0,a", "5,b"});
    RecordingTarget t;
    t.throwOnEew = true;
    DispatchTick(q, true, t);
    // Only "5,b" is left: "0,a" was taken off before its path threw, so it is not posted again.
    EXPECT_EQ(q.count(), 1);
    ASSERT_EQ(dir.errorLogLines().size(), 1);
    EXPECT_TRUE(dir.errorLogLines()[0].endsWith(QStringLiteral("Timer1Timer:boom")));
}

TEST(Dispatch, ClientNotReadyKeepsEveryLineQueued) {
    RecordQueue q = queueOf({"0,a", "5,b"});
    RecordingTarget t;
    EXPECT_FALSE(DispatchTick(q, false, t));
    EXPECT_FALSE(DispatchTick(q, false, t));
    EXPECT_EQ(q.count(), 2);
    EXPECT_TRUE(t.calls.isEmpty());
    DispatchTick(q, true, t);
    EXPECT_EQ(t.calls, QStringList{"EEW 0,a"});
}

TEST(Dispatch, AFailingErrorLogDoesNotEscapeTheTick) {
    TempAppDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("ZentrelError.log")); // a folder cannot be appended to
    RecordQueue q = queueOf({"X"});
    RecordingTarget t;
    EXPECT_NO_THROW(DispatchTick(q, true, t));
    // The bad line is gone although its error could not be logged.
    EXPECT_EQ(q.count(), 0);
}

} // namespace
