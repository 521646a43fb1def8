// Later reports of one earthquake through the engine: which are posted, on
// which destination, and as a reply to which post.
#include "posting/postingengine.h"

#include "eewline.h"
#include "scripteddestination.h"
#include "support/tempappdir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

constexpr qint64 Minute = 60 * 1000;

// atMs is the clock's value at the arrival, not the time since the arrival before it.
struct Arrival {
    qint64 atMs;
    EEWLine record;
};

// The cases fill this by position, so a new field belongs at the end with a default, or every row
// has to change.
struct ThreadCase {
    const char *name;
    bool onlyChanges;
    bool thread;
    std::vector<Arrival> arrivals;
    QStringList expectedA; // what A was handed: "text" or "text ← reply (root)"
    QStringList expectedB;
    // Texts that B refuses. Such a post still appears in expectedB, because it was handed over
    // before it failed.
    QStringList failingOnB = {};
    // Predicted intensity 1.5 and up; the cases' records read 1.8.
    bool conditionsOn = false;
};

EEWLine real() {
    return EEWLine();
}

// Takes the line by value and returns the changed copy, so the shared records below are not
// altered when a case builds on them.
EEWLine with(EEWLine line, const std::function<void(EEWLine &)> &change) {
    change(line);
    return line;
}

// Differs from real() in the greatest intensity alone, which is enough to count as a change under
// OnlyChanges.
const EEWLine Intensity4 = with(real(), [](EEWLine &l) { l.maxIntensity = "4"; });
// Has a warned area that real() lacks, so going from real() to this is the upgrade that
// OnlyChanges lets through.
const EEWLine Warning = with(real(), [](EEWLine &l) { l.areas = "350"; });
// Without a predicted intensity: held back by the send conditions.
const EEWLine Cancel = with(real(), [](EEWLine &l) {
    l.kind = 3;
    l.predicted.clear();
});
// Keeps the event id of real(), so a case can show that training and real reports of one id have
// separate threads.
const EEWLine Training = with(real(), [](EEWLine &l) { l.kind = 1; });
// A second earthquake needs its own id to get a thread of its own; the other hypocentre makes its
// posts recognizable.
const EEWLine Other = with(real(), [](EEWLine &l) {
    l.id = "20240101120500";
    l.hypocentre = "千葉県北西部";
});

std::vector<ThreadCase> cases() {
    // With OnlyChanges, intensity 4 first comes in report 3 and report 5 is final, so 1, 3 and 5
    // are posted. In the memory case report 3 comes 15 minutes and 1 ms after report 1, and 10
    // minutes and 1 ms after report 2; it is posted unchanged and answers nothing. When B fails
    // report 2, report 3 answers 1; when B fails report 1, report 2 becomes the root.
    return {
        {"both off: every report on its own",
         false,
         false,
         {{0, real().with(1)}, {1000, real().with(2)}, {2000, Intensity4.with(3)}},
         {"福島県沖第1報", "福島県沖第2報", "福島県沖第3報"},
         {"福島県沖第1報", "福島県沖第2報", "福島県沖第3報"}},
        {"only changes: one intensity change and a final in five",
         true,
         false,
         {{0, real().with(1)},
          {1000, real().with(2)},
          {2000, Intensity4.with(3)},
          {3000, Intensity4.with(4)},
          {4000, with(Intensity4.with(5), [](EEWLine &l) { l.final = true; })}},
         {"福島県沖第1報", "福島県沖第3報", "福島県沖第5報"},
         {"福島県沖第1報", "福島県沖第3報", "福島県沖第5報"}},
        {"thread: each later report answers the previous post there",
         false,
         true,
         {{0, real().with(1)}, {1000, real().with(2)}, {2000, real().with(3)}},
         {"福島県沖第1報", "福島県沖第2報 ← A/福島県沖第1報 (A/福島県沖第1報)",
          "福島県沖第3報 ← A/福島県沖第2報 (A/福島県沖第1報)"},
         {"福島県沖第1報", "福島県沖第2報 ← B/福島県沖第1報 (B/福島県沖第1報)",
          "福島県沖第3報 ← B/福島県沖第2報 (B/福島県沖第1報)"}},
        {"both: a warning that upgrades",
         true,
         true,
         {{0, real().with(1)},
          {1000, real().with(2)},
          {2000, Warning.with(3)},
          {3000, Warning.with(4)}},
         {"福島県沖第1報", "福島県沖第3報 ← A/福島県沖第1報 (A/福島県沖第1報)"},
         {"福島県沖第1報", "福島県沖第3報 ← B/福島県沖第1報 (B/福島県沖第1報)"}},
        {"a cancel of a posted event passes the conditions; one of another does not",
         true,
         true,
         {{0, real().with(1)},
          {1000, Cancel.with(2)},
          {2000, with(Cancel, [](EEWLine &l) { l.id = "20240101999999"; })}},
         {"福島県沖第1報",
          "【キャンセル】2024/01/01 12:00:00 福島県沖 ← A/福島県沖第1報 (A/福島県沖第1報)"},
         {"福島県沖第1報",
          "【キャンセル】2024/01/01 12:00:00 福島県沖 ← B/福島県沖第1報 (B/福島県沖第1報)"},
         {},
         true},
        {"a cancel of an event never posted names its event id",
         false,
         false,
         {{0, with(Cancel, [](EEWLine &l) { l.id = "20240101999999"; })}},
         {"【キャンセル】地震ID 20240101999999"},
         {"【キャンセル】地震ID 20240101999999"}},
        {"two events interleaved keep their own threads",
         true,
         true,
         {{0, real().with(1)},
          {500, Other.with(1)},
          {1000, Intensity4.with(2)},
          {1500, Other.with(2)},
          {2000, with(Other.with(3), [](EEWLine &l) { l.magnitude = "5.6"; })}},
         {"福島県沖第1報", "千葉県北西部第1報", "福島県沖第2報 ← A/福島県沖第1報 (A/福島県沖第1報)",
          "千葉県北西部第3報 ← A/千葉県北西部第1報 (A/千葉県北西部第1報)"},
         {"福島県沖第1報", "千葉県北西部第1報", "福島県沖第2報 ← B/福島県沖第1報 (B/福島県沖第1報)",
          "千葉県北西部第3報 ← B/千葉県北西部第1報 (B/千葉県北西部第1報)"}},
        {"a training event beside a real one of the same id",
         true,
         true,
         {{0, real().with(1)},
          {500, Training.with(1)},
          {1000, Training.with(2)},
          {1500, with(Training.with(3), [](EEWLine &l) { l.final = true; })}},
         {"福島県沖第1報", "【訓練】福島県沖第1報",
          "【訓練】福島県沖第3報 ← A/【訓練】福島県沖第1報 (A/【訓練】福島県沖第1報)"},
         {"福島県沖第1報", "【訓練】福島県沖第1報",
          "【訓練】福島県沖第3報 ← B/【訓練】福島県沖第1報 (B/【訓練】福島県沖第1報)"}},
        {"an event id that comes back after the memory ended starts anew",
         true,
         true,
         {{0, real().with(1)}, {5 * Minute, real().with(2)}, {15 * Minute + 1, real().with(3)}},
         {"福島県沖第1報", "福島県沖第3報"},
         {"福島県沖第1報", "福島県沖第3報"}},
        {"a failed post: the next answers the last post that succeeded",
         false,
         true,
         {{0, real().with(1)}, {1000, real().with(2)}, {2000, real().with(3)}},
         {"福島県沖第1報", "福島県沖第2報 ← A/福島県沖第1報 (A/福島県沖第1報)",
          "福島県沖第3報 ← A/福島県沖第2報 (A/福島県沖第1報)"},
         {"福島県沖第1報", "福島県沖第2報 ← B/福島県沖第1報 (B/福島県沖第1報)",
          "福島県沖第3報 ← B/福島県沖第1報 (B/福島県沖第1報)"},
         {"福島県沖第2報"}},
        {"a failed first post: the next goes on its own and starts the thread",
         false,
         true,
         {{0, real().with(1)}, {1000, real().with(2)}, {2000, real().with(3)}},
         {"福島県沖第1報", "福島県沖第2報 ← A/福島県沖第1報 (A/福島県沖第1報)",
          "福島県沖第3報 ← A/福島県沖第2報 (A/福島県沖第1報)"},
         {"福島県沖第1報", "福島県沖第2報", "福島県沖第3報 ← B/福島県沖第2報 (B/福島県沖第2報)"},
         {"福島県沖第1報"}},
    };
}

QString described(const Report &report) {
    // Plain text only when both are empty. A reply without a root, or a root without a reply,
    // shows as a gap in the line and fails the comparison.
    if (report.replyTo.isEmpty() && report.threadRoot.isEmpty())
        return report.text;
    return QStringLiteral("%1 ← %2 (%3)").arg(report.text, report.replyTo, report.threadRoot);
}

QStringList described(const ScriptedDestination &destination) {
    QStringList lines;
    for (const Report &report : destination.received)
        lines << described(report);
    return lines;
}

// Waits for at least the expected number of posts on both destinations. On a timeout it just
// returns, and the caller's comparison of the lists fails.
void settle(const ScriptedDestination &a, const ScriptedDestination &b, qsizetype countA,
            qsizetype countB) {
    QElapsedTimer t;
    t.start();
    while ((a.received.size() < countA || b.received.size() < countB) && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Answers still on their way, and anything posted beyond what is expected.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

PostingSettings settingsOf(const ThreadCase &c) {
    PostingSettings s;
    s.eew.entries = {QStringLiteral("震央地名"), QStringLiteral("報番号")};
    // The intensity condition below is always filled in, but it has an effect only in the cases
    // that switch the conditions on.
    s.eew.conditionsOn = c.conditionsOn;
    s.eew.conditions.intensityOn = true;
    s.eew.conditions.intensityPosition = 3;
    s.onlyChanges = c.onlyChanges;
    s.thread = c.thread;
    return s;
}

TEST(PostingThreads, LaterReportsArePostedAndAnsweredByTheTable) {
    for (const ThreadCase &c : cases()) {
        SCOPED_TRACE(c.name);
        TempAppDir appDir;
        // Declared before the engine, which reads it through a reference for as long as it lives.
        qint64 nowMs = 0;
        PostingEnvironment env;
        env.appDir = appDir.path();
        env.monotonicMs = [&nowMs] { return nowMs; };
        env.paceMs = 0;
        PostingEngine engine(env);
        PostingSettings s = settingsOf(c);
        // The last arrival of the longest case is at about 900 s, and posts wait unanswered until
        // settle(), so the limit has to be well above that.
        s.staleAfterSeconds = 3600; // the clock jumps by minutes here
        engine.setSettings(s);
        auto *a = new ScriptedDestination(QStringLiteral("A"));
        auto *b = new ScriptedDestination(QStringLiteral("B"));
        // Set before any record is enqueued, since the first post may be the one that has to fail.
        b->failing = c.failingOnB;
        engine.addDestination(a);
        engine.addDestination(b);

        // Every record is handed out before any post is answered.
        for (const Arrival &arrival : c.arrivals) {
            // The clock has to be moved first, because the engine reads the arrival time and the
            // age of its memory while it takes the record in.
            nowMs = arrival.atMs;
            engine.enqueue(arrival.record.line());
        }
        settle(*a, *b, c.expectedA.size(), c.expectedB.size());
        EXPECT_EQ(described(*a), c.expectedA);
        EXPECT_EQ(described(*b), c.expectedB);
    }
}

TEST(PostingThreads, AReportLeftOutWritesOneInfoLine) {
    TempAppDir appDir;
    PostingEnvironment env;
    env.appDir = appDir.path();
    env.paceMs = 0;
    PostingEngine engine(env);
    // Only onlyChanges is on. The fields left out take their defaults, so no post fails and no
    // conditions apply.
    engine.setSettings(settingsOf({"", true, false, {}, {}, {}}));
    auto *a = new ScriptedDestination(QStringLiteral("A"));
    engine.addDestination(a);
    engine.enqueue(real().with(1).line());
    // Differs from the first in its number alone, which does not count as a change, so it is left
    // out and logged with the reason.
    engine.enqueue(real().with(2).line());
    QCoreApplication::processEvents();
    const QStringList lines = appDir.infoLogLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(
        QStringLiteral("-Posting.OnlyChanges:同一地震の続報: 変化なし (EEW 20240101120000 第2報)")))
        << lines[0].toStdString();
    EXPECT_EQ(a->texts(), QStringList{"福島県沖第1報"});
}

} // namespace
