// The posting engine: order, pace, independence of destinations, the age
// limit, and what it hands the view.
#include "posting/postingengine.h"

#include "compose/defaults.h"
#include "compose/tweettemplate.h"
#include "scripteddestination.h"
#include "support/tempappdir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A KMM record whose report number is n; the engine posts its text as is.
QString kmmRecord(int n) {
    // The number goes into the third field, and with the template below record 2 is posted as
    // "第2報". Apart from it the records are equal, so a test tells them apart by that text.
    return QStringLiteral("5,20150101000000,%1,4.0,1,220100,0002").arg(n);
}

// Tests here run on two clocks that do not move by themselves: a fixed wall clock, and nowMs,
// which a test raises to make reports older.
class PostingEngineTest : public ::testing::Test {
protected:
    PostingEngineTest() {
        PostingEnvironment env;
        // The engine gets a pointer to the fixture's clock and a function that reads nowMs, so
        // both must live longer than the engine.
        env.clock = &clock;
        env.appDir = appDir.path();
        env.monotonicMs = [this] { return nowMs; };
        env.paceMs = 0; // pace tests set their own
        engine = std::make_unique<PostingEngine>(std::move(env));
        engine->setSettings(settings());
    }

    // Static and returned by value: the constructor can use it, and a test changes its own copy
    // before handing it to setSettings().
    static PostingSettings settings() {
        PostingSettings s;
        s.eew.entries = TemplateFromStored(DefaultEEWTemplateStored());
        s.kmm.enabled = true;
        // "第N報" alone: each record's text names it.
        s.kmm.entries = {QStringLiteral("報番号")};
        return s;
    }

    // With holding set, a post stays unanswered until release() is called, which lets a test keep
    // the destination busy as long as it likes. The returned pointer is for looking and steering;
    // the tests do not delete it.
    ScriptedDestination *add(const QString &name, bool holding = false) {
        auto *d = new ScriptedDestination(name, holding);
        engine->addDestination(d);
        return d;
    }

    static void processEvents() { QCoreApplication::processEvents(); }

    // Asks done() once more after the loop, so a condition met in the last round still counts. The
    // time limit is real time and independent of nowMs.
    static bool waitFor(const std::function<bool()> &done, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    // Declared before the engine so that they are destroyed after it. The time is 30 seconds after
    // the one in the KMM records.
    FixedClock clock{QDateTime(QDate(2015, 1, 1), QTime(0, 0, 30))};
    TempAppDir appDir;
    qint64 nowMs = 1000;
    std::unique_ptr<PostingEngine> engine;
};

TEST_F(PostingEngineTest, ARecordReachingAnIdleEngineIsHandedOnAtOnce) {
    ScriptedDestination *d = add(QStringLiteral("A"));
    engine->enqueue(kmmRecord(1));
    // Before any event is processed: no tick to wait for.
    ASSERT_EQ(d->received.size(), 1);
    EXPECT_EQ(d->received[0].text, QStringLiteral("第1報"));
    EXPECT_EQ(d->received[0].kind, ReportKind::Kmm);
    EXPECT_EQ(d->received[0].reportNumber, QStringLiteral("1"));
    // The arrival time comes from the monotonic clock, nowMs, not from the wall clock. The age
    // limit is measured from it.
    EXPECT_EQ(d->received[0].arrivedMs, 1000);
    EXPECT_EQ(engine->queuedRecordCount(), 0);
}

// Uses its own engine with no monotonicMs set, because the fixture's clock stands still and its
// pace is 0.
TEST(PostingEnginePace, ABurstLeavesOneRecordPerPaceInOrder) {
    TempAppDir appDir;
    PostingEnvironment env;
    env.appDir = appDir.path();
    env.paceMs = 100;
    PostingEngine engine(env);
    PostingSettings s;
    s.kmm.enabled = true;
    s.kmm.entries = {QStringLiteral("報番号")};
    engine.setSettings(s);
    auto *d = new ScriptedDestination(QStringLiteral("A"));
    engine.addDestination(d);

    QList<qint64> handedAt;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(d, &Destination::finished, [&] { handedAt << clock.elapsed(); });
    // Record 1 leaves at once and the other three wait a pace each. They can go at about 100, 200
    // and 300 ms at the earliest, which gives the lower bound of 300 at the end.
    for (int n = 1; n <= 4; ++n)
        engine.enqueue(kmmRecord(n));
    // No event has been processed yet, so this shows the state right after the burst: one handed
    // on, three queued.
    EXPECT_EQ(d->received.size(), 1);
    EXPECT_EQ(engine.queuedRecordCount(), 3);
    QElapsedTimer wait;
    wait.start();
    while (d->received.size() < 4 && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(d->texts(), (QStringList{"第1報", "第2報", "第3報", "第4報"}));
    // The pace is a lower bound: no record leaves before its turn.
    EXPECT_GE(clock.elapsed(), 300);
}

// The picture's description goes with it; a report without one has none.
TEST_F(PostingEngineTest, AReportWithAPictureCarriesItsDescription) {
    // Adding the picture entry to the template is what gives the report a picture. The settings
    // change between the two records, so each must be composed with those in force when it was
    // enqueued.
    PostingSettings s = settings();
    s.kmm.entries << QStringLiteral("メイン画像URL");
    engine->setSettings(s);
    ScriptedDestination *d = add(QStringLiteral("A"));
    engine->enqueue(kmmRecord(1));
    engine->setSettings(settings());
    engine->enqueue(kmmRecord(2));
    ASSERT_TRUE(waitFor([&] { return d->received.size() == 2; }));
    // The description takes the report number, the intensity 4.0 and the detection time from the
    // record itself.
    EXPECT_EQ(d->received[0].altText,
              QStringLiteral("強震モニタの検出 第1報の画像: 検出 宮城県、推定震度4.0、"
                             "検出 2015/01/01 00:00:00"));
    EXPECT_TRUE(d->received[1].picture.isEmpty());
    EXPECT_TRUE(d->received[1].altText.isEmpty());
}

// Slow keeps its first post open while Fast takes all three. Each release() then answers one post,
// and only that lets the next one go to Slow.
TEST_F(PostingEngineTest, ADestinationThatHoldsBackDelaysNoOther) {
    ScriptedDestination *slow = add(QStringLiteral("Slow"), true);
    ScriptedDestination *fast = add(QStringLiteral("Fast"));
    for (int n = 1; n <= 3; ++n)
        engine->enqueue(kmmRecord(n));
    ASSERT_TRUE(waitFor([&] { return fast->received.size() == 3; }));
    EXPECT_EQ(slow->received.size(), 1) << "one call at a time per destination";
    // One destination with an open post is enough to keep the engine busy, even though Fast has
    // finished.
    EXPECT_TRUE(engine->busy());

    slow->release();
    ASSERT_TRUE(waitFor([&] { return slow->received.size() == 2; }));
    slow->release();
    ASSERT_TRUE(waitFor([&] { return slow->received.size() == 3; }));
    EXPECT_EQ(slow->texts(), fast->texts()) << "each destination keeps record order";
    // Answers the third and last post. The engine turns idle only after this, once the events have
    // run.
    slow->release();
    processEvents();
    EXPECT_FALSE(engine->busy());
}

TEST_F(PostingEngineTest, AReportHeldBackPastTheAgeLimitIsDroppedWithOneLine) {
    PostingSettings s = settings();
    s.staleAfterSeconds = 60;
    engine->setSettings(s);
    ScriptedDestination *slow = add(QStringLiteral("Slow"), true);
    ScriptedDestination *fast = add(QStringLiteral("Fast"));
    engine->enqueue(kmmRecord(1));
    engine->enqueue(kmmRecord(2));
    // Records 1 and 2 arrived at 1000, record 3 arrives at 31000.
    nowMs += 30'000;
    engine->enqueue(kmmRecord(3));
    // Fast must have everything before the clock jumps again, or its waiting reports could grow
    // too old as well and add error lines.
    ASSERT_TRUE(waitFor([&] { return fast->received.size() == 3; }));

    nowMs += 31'000; // record 2 is 61 s old, record 3 only 31 s
    // Now is 62000. Record 1 was handed over long before, so its age no longer matters; the
    // release makes Slow look for its next report, passing over record 2.
    slow->release();
    ASSERT_TRUE(waitFor([&] { return slow->received.size() == 2; }));
    EXPECT_EQ(slow->texts(), (QStringList{"第1報", "第3報"}));
    const QStringList errors = appDir.errorLogLines();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(
        errors[0].endsWith(QStringLiteral("-Posting.Slow:古くなったため送信しません: 強震モニタ "
                                          "20150101000000 第2報 (到着から61秒)")))
        << errors[0].toStdString();
}

// Two different bad lines: X is not a number and is logged, while 7 is a number the engine takes
// no notice of, so only one error line is expected.
TEST_F(PostingEngineTest, ABadLineIsLoggedAndTheNextOneStillGoes) {
    ScriptedDestination *d = add(QStringLiteral("A"));
    engine->enqueue(QStringLiteral("X,1"));
    engine->enqueue(QStringLiteral("7,whatever"));
    engine->enqueue(kmmRecord(4));
    ASSERT_TRUE(waitFor([&] { return d->received.size() == 1; }));
    EXPECT_EQ(d->texts(), QStringList{"第4報"});
    const QStringList errors = appDir.errorLogLines();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].endsWith(
        QStringLiteral("-TOptionsForm.MakeList.Timer1Timer:''X'' は整数ではありません")));
}

TEST_F(PostingEngineTest, WhereRecordsGoFollowsTheSettingsOfTheMoment) {
    ScriptedDestination *d = add(QStringLiteral("A"));
    // Must exist before the first record, because a spy records only the signals sent after it was
    // made.
    QSignalSpy panel(engine.get(), &PostingEngine::panelText);
    PostingSettings s = settings();
    // With logOnly the text goes to the panel instead of the destination. Record 2 then meets a
    // disabled kind and goes to neither.
    s.kmm.logOnly = true;
    engine->setSettings(s);
    engine->enqueue(kmmRecord(1));
    s.kmm.enabled = false;
    engine->setSettings(s);
    engine->enqueue(kmmRecord(2));
    // Puts the whole group back, which clears logOnly as well as switching the kind on again.
    s.kmm = settings().kmm;
    engine->setSettings(s);
    engine->enqueue(kmmRecord(3));
    ASSERT_TRUE(waitFor([&] { return d->received.size() == 1; }));
    EXPECT_EQ(d->texts(), QStringList{"第3報"});
    // Only record 1 reached the panel signal; the posted record 3 did not add a second one.
    ASSERT_EQ(panel.size(), 1);
    EXPECT_EQ(panel[0][0].toString(), QStringLiteral("第1報\r\n"));
}

TEST_F(PostingEngineTest, ManualPostsGoWhereverAnAccountIsAndNeverGoStale) {
    ScriptedDestination *connected = add(QStringLiteral("A"));
    // With automatic off, the record enqueued below must not reach A, so the manual text is the
    // first and only post there.
    connected->automatic = false; // authorized after start: manual posts only
    ScriptedDestination *none = add(QStringLiteral("B"));
    // An inactive destination gets neither the record nor the manual post.
    none->active = false;
    engine->enqueue(kmmRecord(1));
    engine->postManual(QStringLiteral("手動"));
    ASSERT_TRUE(waitFor([&] { return connected->received.size() == 1; }));
    EXPECT_EQ(connected->received[0].kind, ReportKind::Manual);
    EXPECT_EQ(connected->received[0].text, QStringLiteral("手動"));
    EXPECT_TRUE(none->received.isEmpty());
}

TEST_F(PostingEngineTest, TheExampleFollowsThePathAndItsSettings) {
    const std::optional<QString> kmm = engine->outputExample(ReportKind::Kmm);
    // No destination has been added, so the example depends on the settings alone.
    ASSERT_TRUE(kmm.has_value());
    EXPECT_TRUE(kmm->startsWith(QStringLiteral("第1報\r\n")));
    PostingSettings s = settings();
    s.eew.enabled = false;
    engine->setSettings(s);
    EXPECT_FALSE(engine->outputExample(ReportKind::Eew).has_value());
}

// Report 1 is held by A and report 2 waits when shutDown() comes. The record and the manual post
// that follow are refused.
TEST_F(PostingEngineTest, ShutDownDropsWhatWaitsAndTakesNothingMore) {
    ScriptedDestination *d = add(QStringLiteral("A"), true);
    engine->enqueue(kmmRecord(1));
    engine->enqueue(kmmRecord(2));
    processEvents();
    engine->shutDown();
    engine->enqueue(kmmRecord(3));
    engine->postManual(QStringLiteral("late"));
    // Answering the open post would normally send the next one. After the shutdown it must not, so
    // A still has only report 1.
    d->release();
    processEvents();
    EXPECT_EQ(d->texts(), QStringList{"第1報"});
    EXPECT_EQ(d->shutDownCalls, 1);
    EXPECT_EQ(engine->queuedRecordCount(), 0);
}

// Closing stops at once: the record lines and reports that wait are
// dropped with a line each, the post under way is left to end, and the
// destinations are told to end their waits.
TEST(PostingEngineStop, DropsWhatWaitsWithOneLineEachAndLeavesThePostUnderWayToEnd) {
    TempAppDir appDir;
    PostingEnvironment env;
    env.appDir = appDir.path();
    // A pace of a minute keeps record 2 in the engine's queue for the whole test, so stop() finds
    // one waiting record line and one waiting report.
    env.paceMs = 60000;
    env.closeGraceMs = 1234;
    PostingEngine engine(std::move(env));
    PostingSettings s;
    s.kmm.enabled = true;
    s.kmm.entries = {QStringLiteral("報番号")};
    engine.setSettings(s);
    auto *d = new ScriptedDestination(QStringLiteral("A"), true);
    engine.addDestination(d);
    engine.enqueue(kmmRecord(1));               // handed on at once, held by A
    engine.enqueue(kmmRecord(2));               // waits for the pace
    engine.postManual(QStringLiteral("typed")); // waits behind report 1 on A

    engine.stop();
    EXPECT_TRUE(engine.busy()) << "the post under way still ends";
    // The answer to the post under way arrives after stop(), and only then does the engine turn
    // idle.
    d->release();
    QCoreApplication::processEvents();

    EXPECT_FALSE(engine.busy());
    EXPECT_EQ(d->texts(), QStringList{"第1報"});
    EXPECT_EQ(d->stopCalls, 1);
    EXPECT_EQ(engine.queuedRecordCount(), 0);
    const QStringList errors = appDir.errorLogLines();
    ASSERT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
    // The log quotes just the start of the record line, up to the report number, not all seven
    // fields.
    EXPECT_TRUE(errors[0].endsWith(
        QStringLiteral("-Posting.Queue:終了したため処理しません: 5,20150101000000,2")))
        << errors[0].toStdString();
    // A dropped report is logged under its destination's name and by its label, whereas the record
    // line above is logged under the queue's.
    EXPECT_TRUE(errors[1].endsWith(QStringLiteral("-Posting.A:終了したため送信しません: 手動投稿")))
        << errors[1].toStdString();
    // After stop() a new line is not even queued.
    engine.enqueue(kmmRecord(3));
    EXPECT_EQ(engine.queuedRecordCount(), 0);
}

} // namespace
