// The feed's record lines through the engine: which kinds it takes, the
// earthquake information (地震情報) and its threads, and one report posted
// once when Vorlane and the feed both bring it.
#include "posting/postingengine.h"

#include "compose/quakeinfodefaults.h"
#include "compose/quakeinforecord.h"
#include "eewline.h"
#include "scripteddestination.h"
#include "support/tempappdir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// An earthquake information whose text (with the tests' template) is its
// type of information.
QString info(const QString &type, const QString &origin, const QString &epicentre,
             int maxScale = 50) {
    // The same type and origin give the same message id, so two equal calls stand for one
    // information sent twice. The OnlyChanges case below relies on this: both copies are still
    // posted.
    QuakeInfoRecord r;
    r.messageId = QStringLiteral("id-") + type + origin;
    r.infoType = type;
    r.issueTime = origin;
    r.originTime = origin;
    r.epicentre = epicentre;
    r.maxScale = QString::number(maxScale);
    return QuakeInfoRecordLine(r);
}

const QString Origin = QStringLiteral("20240101120000"); // EEWLine's
const QString Fukushima = QStringLiteral("福島県沖");

// The epicentre is left empty, so only the origin time can tie this one to an earthquake.
QString scalePrompt(const QString &origin = Origin) {
    return info(QStringLiteral("ScalePrompt"), origin, QString());
}
// Posted as "各地の震度に関する情報" with the tests' template. The defaults agree with a default EEWLine in
// time and place, so a test changes one of them to break the match.
QString detailScale(const QString &origin = Origin, const QString &epicentre = Fukushima) {
    return info(QStringLiteral("DetailScale"), origin, epicentre);
}

EEWLine warning(int number) {
    return EEWLine().with(number);
}

// One line and the way it enters the engine: run() gives a Feed line to enqueueFeed() and a
// Vorlane line to enqueue().
struct Arrival {
    RecordSource source;
    QString line;
};

Arrival vorlane(const QString &line) {
    return {RecordSource::Vorlane, line};
}
Arrival feed(const QString &line) {
    return {RecordSource::Feed, line};
}

// The answered post appears as the destination's name and that post's text, so report 2 answering
// report 1 on A reads "福島県沖第2報 ← A/福島県沖第1報".
QString described(const Report &report) {
    if (report.replyTo.isEmpty())
        return report.text;
    return QStringLiteral("%1 ← %2").arg(report.text, report.replyTo);
}

// Short templates keep the expected texts readable: a warning becomes "福島県沖第1報", an information
// just the name of its type. Settings that matter to a test are set there, on top of these.
PostingSettings defaults() {
    PostingSettings s;
    s.eew.entries = {QStringLiteral("震央地名"), QStringLiteral("報番号")};
    s.quakeInfo.entries = {QStringLiteral("情報の種類")};
    return s;
}

// One engine with one destination "A", its logs in a folder of its own.
struct EngineRun {
    // The clock function captures this, so an EngineRun must stay where it was built; a copy or a
    // move would leave the engine reading the old object's nowMs.
    explicit EngineRun(const PostingSettings &settings = defaults()) {
        PostingEnvironment env;
        env.appDir = appDir.path();
        env.monotonicMs = [this] { return nowMs; };
        // No pace between records, because nowMs moves only in run() and the tests should not wait
        // on real time.
        env.paceMs = 0;
        engine = std::make_unique<PostingEngine>(std::move(env));
        // The plain pointer is kept to look at what arrived. It goes to the engine, and nothing
        // here deletes it.
        destination = new ScriptedDestination(QStringLiteral("A"));
        engine->addDestination(destination);
        engine->setSettings(settings);
    }

    // Each arrival a second after the one before; then every post answered.
    // What A was handed: "text" or "text ← the post it answers".
    QStringList run(const std::vector<Arrival> &arrivals) {
        // No events are processed between arrivals, so later lines are taken in before earlier
        // posts are answered. What a post replies to therefore has to be settled when it is handed
        // over, not when its line comes in.
        for (const Arrival &a : arrivals) {
            // The clock starts at 1000, so the first arrival is at 2000 and the second at 3000.
            nowMs += 1000;
            if (a.source == RecordSource::Feed)
                engine->enqueueFeed(a.line);
            else
                engine->enqueue(a.line);
        }
        QElapsedTimer t;
        t.start();
        // The five seconds are real time, not nowMs. If the engine stays busy the loop still ends,
        // and the caller's comparison shows what is lacking.
        while (engine->busy() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // One more round after the engine turns idle, so that a surplus post has a chance to show
        // up in the list.
        QCoreApplication::processEvents();
        QStringList lines;
        for (const Report &report : destination->received)
            lines << described(report);
        return lines;
    }

    // Members are destroyed in reverse order, so the engine goes before the clock value and the
    // log folder it uses. Keep the engine declared after both.
    TempAppDir appDir;
    qint64 nowMs = 1000;
    std::unique_ptr<PostingEngine> engine;
    ScriptedDestination *destination;
};

// The kinds used here are 1 for a training report, whose text starts with 【訓練】, and 3 for a
// cancel, whose text starts with 【キャンセル】.
EEWLine ofKind(int kind, int number = 1) {
    EEWLine line = warning(number);
    line.kind = kind;
    return line;
}

// Six lines go in: the warning, the information and the cancel are posted in that order, and the
// training report, the KMM line and the unknown kind each leave one error line.
TEST(FeedRecords, TheFeedHandsInWarningsCancelsAndInformationAndNothingElse) {
    EngineRun r;
    const QString training = ofKind(1).line();
    EXPECT_EQ(
        r.run({feed(warning(1).line()), feed(training), feed(QStringLiteral("5,1,2")),
               feed(detailScale()), feed(QStringLiteral("x\x01yz,1")), feed(ofKind(3, 2).line())}),
        (QStringList{"福島県沖第1報", "各地の震度に関する情報",
                     "【キャンセル】2024/01/01 12:00:00 福島県沖"}));
    const QStringList errors = r.appDir.errorLogLines();
    // An ASSERT, because the checks below index the list and must not run on a shorter one.
    ASSERT_EQ(errors.size(), 3);
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("-P2PQuake.Message:フィードからは受け付けない"
                                                  "種別です: 1")));
    EXPECT_TRUE(errors[1].endsWith(QStringLiteral(":フィードからは受け付けない種別です: 5")));
    // The line was sent as x, a control character, then yz. The log shows xyz, so the control
    // character must not reach the log file.
    EXPECT_TRUE(errors[2].endsWith(QStringLiteral(":フィードからは受け付けない種別です: xyz")))
        << errors[2].toStdString();
}

// Unlike a refused line from the feed, this one leaves nothing in either log, so both are checked
// as well as the posts.
TEST(FeedRecords, AnInformationFromVorlaneIsDroppedWithoutATrace) {
    EngineRun r;
    EXPECT_TRUE(r.run({vorlane(detailScale())}).isEmpty());
    EXPECT_TRUE(r.appDir.errorLogLines().isEmpty());
    EXPECT_TRUE(r.appDir.infoLogLines().isEmpty());
}

TEST(FeedRecords, AnInformationIsPostedAsItsPageSays) {
    struct Case {
        const char *name;
        bool enabled;
        // No value means no lower limit, which differs from a low limit. The last case posts a
        // scale of 10 that way.
        std::optional<int> minScale;
        int maxScale;
        bool posted;
    } cases[] = {
        {"reaches the least intensity", true, 30, 30, true},
        {"below it", true, 30, 20, false},
        {"switched off", false, 30, 50, false},
        {"no least intensity", true, std::nullopt, 10, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PostingSettings s = defaults();
        s.quakeInfo.enabled = c.enabled;
        // The limit is inclusive: with 30 set, a scale of 30 is posted and 20 is not.
        s.quakeInfo.minScale = c.minScale;
        EngineRun r(s);
        const QString line = info(QStringLiteral("DetailScale"), Origin, Fukushima, c.maxScale);
        // Ends the test on a wrong count, so first() below is not reached with an empty list.
        ASSERT_EQ(r.run({feed(line)}).size(), c.posted ? 1 : 0);
        // Holding an information back by its settings is no error, so the log stays empty in the
        // cases that post nothing too.
        EXPECT_TRUE(r.appDir.errorLogLines().isEmpty());
        if (!c.posted)
            continue;
        const Report &report = r.destination->received.first();
        EXPECT_EQ(report.kind, ReportKind::QuakeInfo);
        // The label joins the kind, the type as the record spells it and the origin time. It does
        // not use the Japanese name of the type that appears in the text.
        EXPECT_EQ(report.label(), QStringLiteral("地震情報 DetailScale 20240101120000"));
    }
}

// The example is composed from a built-in sample. The least intensity of 70 would hold that sample
// back as a post, but the example ignores it; only switching the kind off leaves no example.
TEST(FeedRecords, TheExampleShowsTheTemplateWhateverTheLeastIntensity) {
    PostingSettings s = defaults();
    s.quakeInfo.entries = {QStringLiteral("震央地名"), QStringLiteral("最大震度")};
    s.quakeInfo.minScale = 70; // the sample is a 震度1 information
    EngineRun r(s);
    // Epicentre and greatest intensity follow each other without a separator, so the final 1 is
    // the intensity. The example ends its line with CR LF.
    EXPECT_EQ(r.engine->outputExample(ReportKind::QuakeInfo), QStringLiteral("宮古島近海1\r\n"));
    s.quakeInfo.enabled = false;
    r.engine->setSettings(s);
    EXPECT_FALSE(r.engine->outputExample(ReportKind::QuakeInfo).has_value());
}

// Whichever of Vorlane and the feed brings a warning second, it is left out
// with one info-log line; a source that repeats itself is not second-guessed.
TEST(FeedRecords, OneWarningFromBothSourcesIsPostedOnce) {
    // It carries number 2 like the warning it follows in its case, so a check by event and number
    // alone would wrongly drop it as a duplicate.
    const EEWLine cancel2 = ofKind(3, 2);
    // Held back by the conditions: the feed forecasts nothing for the user's place.
    EEWLine placeless = warning(4);
    // Without a predicted intensity the condition set below cannot be met. The feed's copy is not
    // posted, so it must not count as received when Vorlane brings report 4.
    placeless.predicted.clear();
    // infoLines holds only the endings of the expected log lines, in order. In the interleaved
    // case reports 1, 2, 2 and 3 arrive from alternating sources, and just the second copy of 2 is
    // logged.
    struct Case {
        const char *name;
        std::vector<Arrival> arrivals;
        QStringList posted;
        QStringList infoLines;
    } cases[] = {
        {"Vorlane first",
         {vorlane(warning(1).line()), feed(warning(1).line())},
         {"福島県沖第1報"},
         {"-Posting.Duplicate:Vorlaneから受信済みのため投稿しません: EEW 20240101120000 第1報"}},
        {"the feed first",
         {feed(warning(1).line()), vorlane(warning(1).line())},
         {"福島県沖第1報"},
         {"-Posting.Duplicate:P2P地震情報から受信済みのため投稿しません: EEW 20240101120000 "
          "第1報"}},
        {"interleaved",
         {vorlane(warning(1).line()), feed(warning(2).line()), vorlane(warning(2).line()),
          feed(warning(3).line())},
         {"福島県沖第1報", "福島県沖第2報", "福島県沖第3報"},
         {":P2P地震情報から受信済みのため投稿しません: EEW 20240101120000 第2報"}},
        {"a cancel is a report of its own",
         {vorlane(warning(2).line()), feed(cancel2.line()), vorlane(cancel2.line())},
         {"福島県沖第2報", "【キャンセル】2024/01/01 12:00:00 福島県沖"},
         {":P2P地震情報から受信済みのため投稿しません: EEW 20240101120000 第2報"}},
        {"Vorlane twice",
         {vorlane(warning(1).line()), vorlane(warning(1).line())},
         {"福島県沖第1報", "福島県沖第1報"},
         {}},
        {"one held back by the conditions does not keep the other out",
         {feed(placeless.line()), vorlane(warning(4).line())},
         {"福島県沖第4報"},
         {}},
    };
    // The user's place must expect 震度1.5 or more (the records say 1.8).
    PostingSettings s = defaults();
    // Needed for the last case alone, which has to hold one copy back. The other cases' records
    // meet the condition and pass.
    s.eew.conditionsOn = true;
    s.eew.conditions.intensityOn = true;
    s.eew.conditions.intensityPosition = 3;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine for each case, since what one case received would otherwise make the next
        // one's reports duplicates.
        EngineRun r(s);
        EXPECT_EQ(r.run(c.arrivals), c.posted);
        const QStringList lines = r.appDir.infoLogLines();
        // A wrong count returns from the whole test, so the cases after it do not run.
        ASSERT_EQ(lines.size(), c.infoLines.size());
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].endsWith(c.infoLines[i])) << lines[i].toStdString();
    }
}

// With Thread on, an information answers the latest post of the earthquake
// it is about: a warning's or an earlier information's.
TEST(FeedRecords, AnInformationAnswersThePostsOfItsEarthquake) {
    // Built in a lambda that is called at once, so the record can be const after the change. Its
    // origin is 47 seconds past the information's, within the same minute, and they must still
    // match.
    const EEWLine late = [] {
        EEWLine l = warning(1);
        l.origin = QStringLiteral("20240101120047"); // the information says 12:00
        return l;
    }();
    // The case using it sends it as Vorlane's, because the feed's way in refuses training reports
    // and nothing would be posted.
    const EEWLine training = ofKind(1);
    // Thread is on and OnlyChanges off unless a case says otherwise, so most rows end after the
    // posts. The last row must spell out thread to reach onlyChanges.
    struct Case {
        const char *name;
        std::vector<Arrival> arrivals;
        QStringList posted;
        bool thread = true;
        bool onlyChanges = false;
    } cases[] = {
        {"origin and epicentre agree",
         {feed(warning(1).line()), feed(detailScale())},
         {"福島県沖第1報", "各地の震度に関する情報 ← A/福島県沖第1報"}},
        {"the information's origin to the minute",
         {vorlane(late.line()), feed(detailScale())},
         {"福島県沖第1報", "各地の震度に関する情報 ← A/福島県沖第1報"}},
        {"a 震度速報 without epicentre, then the information naming it",
         {feed(warning(1).line()), feed(scalePrompt()), feed(detailScale())},
         {"福島県沖第1報", "震度速報 ← A/福島県沖第1報", "各地の震度に関する情報 ← A/震度速報"}},
        {"informations without any warning thread among themselves",
         {feed(scalePrompt()), feed(detailScale())},
         {"震度速報", "各地の震度に関する情報 ← A/震度速報"}},
        {"another epicentre",
         {feed(warning(1).line()), feed(detailScale(Origin, QStringLiteral("千葉県北西部")))},
         {"福島県沖第1報", "各地の震度に関する情報"}},
        {"two minutes apart",
         {feed(warning(1).line()), feed(detailScale(QStringLiteral("20240101120200")))},
         {"福島県沖第1報", "各地の震度に関する情報"}},
        {"a training report is no earthquake",
         {vorlane(training.line()), feed(detailScale())},
         {"【訓練】福島県沖第1報", "各地の震度に関する情報"}},
        {"a cancelled warning is no earthquake",
         {feed(warning(1).line()), feed(ofKind(3, 2).line()), feed(detailScale())},
         {"福島県沖第1報", "【キャンセル】2024/01/01 12:00:00 福島県沖 ← A/福島県沖第1報",
          "各地の震度に関する情報"}},
        {"Thread off",
         {feed(warning(1).line()), feed(scalePrompt()), feed(detailScale())},
         {"福島県沖第1報", "震度速報", "各地の震度に関する情報"},
         false},
        {"OnlyChanges leaves no information out",
         {feed(warning(1).line()), feed(detailScale()), feed(detailScale())},
         {"福島県沖第1報", "各地の震度に関する情報 ← A/福島県沖第1報",
          "各地の震度に関する情報 ← A/各地の震度に関する情報"},
         true,
         true},
    };
    // An information answers the latest post, not the first: after warning, 震度速報 and detailed
    // information, the third answers the 震度速報. A cancel still answers its warning but ends the
    // match, so an information after it stands alone.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PostingSettings s = defaults();
        s.thread = c.thread;
        s.onlyChanges = c.onlyChanges;
        EngineRun r(s);
        EXPECT_EQ(r.run(c.arrivals), c.posted);
    }
}

} // namespace
