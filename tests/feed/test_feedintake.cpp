/*
 * Checks what the intake lets through and what it writes to the logs about the rest. A message
 * goes in as JSON text, or as a value from the history, and comes back with an Outcome. The intake
 * remembers what it has taken, so within a test the order of the calls decides the outcomes. The
 * clock stands still at Now, which makes the ages exact.
 */
#include "feed/feedintake.h"

#include "support/tempappdir.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using Outcome = FeedIntake::Outcome;

const QDateTime Now(QDate(2022, 8, 11), QTime(0, 54, 0), QTimeZone("Asia/Tokyo"));

// Event id and issue time are fixed, so that only id, serial, receive time and the cancel mark
// tell two warnings apart. A cancel has no earthquake part.
QJsonObject warning(const QString &id, const QString &serial, const QString &received,
                    bool cancelled = false) {
    QJsonObject m{{QStringLiteral("id"), id},
                  {QStringLiteral("code"), 556},
                  {QStringLiteral("time"), received},
                  {QStringLiteral("cancelled"), cancelled},
                  {QStringLiteral("issue"),
                   QJsonObject{{QStringLiteral("time"), QStringLiteral("2022/08/11 00:53:24")},
                               {QStringLiteral("eventId"), QStringLiteral("20220811005302")},
                               {QStringLiteral("serial"), serial}}}};
    if (!cancelled)
        m[QStringLiteral("earthquake")] =
            QJsonObject{{QStringLiteral("originTime"), QStringLiteral("2022/08/11 00:53:00")}};
    return m;
}

// With the times fixed, two of these with the same maxScale have the same content and differ by id
// alone.
QJsonObject information(const QString &id, int maxScale) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("code"), 551},
            {QStringLiteral("time"), QStringLiteral("2022/08/11 00:53:50")},
            {QStringLiteral("issue"),
             QJsonObject{{QStringLiteral("time"), QStringLiteral("2022/08/11 00:53:40")},
                         {QStringLiteral("type"), QStringLiteral("ScalePrompt")}}},
            {QStringLiteral("earthquake"),
             QJsonObject{{QStringLiteral("time"), QStringLiteral("2022/08/11 00:53:00")},
                         {QStringLiteral("maxScale"), maxScale}}}};
}

QString text(const QJsonObject &message) {
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

class Intake : public ::testing::Test {
protected:
    Outcome take(const QJsonObject &message) { return intake.takeText(text(message)).outcome; }

    // Made anew for each test, so no test sees what another has taken. The clock comes before the
    // intake, which is built with it.
    TempAppDir dir;
    FixedClock clock{Now};
    FeedIntake intake{clock, QTimeZone("Asia/Tokyo")};
    // Received 30 seconds before Now.
    const QString fresh = QStringLiteral("2022/08/11 00:53:30.000");
};

// Two things make a repeat: a known id, or known content under a new id. So q1 with maxScale 40 is
// a repeat by its id and q2 with 30 by its content, while q3 with 50 is new in both.
TEST_F(Intake, EachReportPassesOnceWhateverRepeatsIt) {
    struct Step {
        QJsonObject message;
        Outcome outcome;
        const char *why;
    } steps[] = {
        {warning(QStringLiteral("a1"), QStringLiteral("1"), fresh), Outcome::Pass, "new"},
        {warning(QStringLiteral("a1"), QStringLiteral("1"), fresh), Outcome::Repeat,
         "the API's repeat: the same id"},
        {warning(QStringLiteral("a9"), QStringLiteral("1"), fresh), Outcome::Repeat,
         "the same event and serial under another id"},
        {warning(QStringLiteral("a2"), QStringLiteral("2"), fresh), Outcome::Pass,
         "the next serial"},
        {warning(QStringLiteral("a3"), QStringLiteral("2"), fresh, true), Outcome::Pass,
         "a cancel is not its serial's report"},
        {warning(QStringLiteral("a4"), QStringLiteral("2"), fresh, true), Outcome::Repeat,
         "the cancel again"},
        {information(QStringLiteral("q1"), 30), Outcome::Pass, "an information"},
        {information(QStringLiteral("q2"), 30), Outcome::Repeat, "the same content, another id"},
        {information(QStringLiteral("q1"), 40), Outcome::Repeat, "the same id"},
        {information(QStringLiteral("q3"), 50), Outcome::Pass, "new content"},
    };
    for (const Step &s : steps)
        EXPECT_EQ(take(s.message), s.outcome) << s.why;
    // Passing and repeating leave no line in either log.
    EXPECT_TRUE(dir.infoLogLines().isEmpty());
    EXPECT_TRUE(dir.errorLogLines().isEmpty());
}

TEST_F(Intake, ATestIsNeverPassedOnAndSaysSoOnce) {
    QJsonObject test = warning(QStringLiteral("t1"), QStringLiteral("1"), fresh);
    test[QStringLiteral("test")] = true;
    EXPECT_EQ(take(test), Outcome::Test);
    // The first try has stored the id, though nothing was passed on; that is why the log below has
    // a single line.
    EXPECT_EQ(take(test), Outcome::Repeat);
    const QStringList lines = dir.infoLogLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(
        QStringLiteral("-P2PQuake.Message:テストのため投稿しません: EEW 20220811005302 第1報")))
        << lines[0].toStdString();
    // The real report of the same number still goes.
    EXPECT_EQ(take(warning(QStringLiteral("r1"), QStringLiteral("1"), fresh)), Outcome::Pass);
}

TEST_F(Intake, WhatIsOlderThanTheLimitIsNotPassedOn) {
    // Now is 00:54:00, so with a limit of 60 seconds 00:52:59 is 61 seconds old and stale, while
    // 00:53:00 is exactly 60 and still passes.
    intake.setStaleAfterSeconds(60);
    EXPECT_EQ(take(warning(QStringLiteral("s1"), QStringLiteral("1"),
                           QStringLiteral("2022/08/11 00:52:59.000"))),
              Outcome::Stale);
    EXPECT_EQ(take(warning(QStringLiteral("s2"), QStringLiteral("2"),
                           QStringLiteral("2022/08/11 00:53:00.000"))),
              Outcome::Pass);
    // The history is mostly old: its stale messages cost no line.
    EXPECT_EQ(intake
                  .takeFromHistory(warning(QStringLiteral("s3"), QStringLiteral("3"),
                                           QStringLiteral("2022/08/11 00:40:00")))
                  .outcome,
              Outcome::Stale);
    const QStringList lines = dir.infoLogLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(
        QStringLiteral("古いため投稿しません: EEW 20220811005302 第1報 (受信から61秒)")))
        << lines[0].toStdString();
}

TEST_F(Intake, BadMessagesCostALineEachUpToAFewPerConnection) {
    // Broken JSON, then sound JSON that is not an object.
    EXPECT_EQ(intake.takeText(QStringLiteral("{")).outcome, Outcome::Bad);
    EXPECT_EQ(intake.takeFromHistory(QJsonValue(3)).outcome, Outcome::Bad);
    QStringList lines = dir.errorLogLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(
        QStringLiteral("-P2PQuake.Message:不正なメッセージを無視しました: not JSON")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("a history entry is not a JSON object")));
    // Two lines are there already and 20 more refusals follow, but the log stops at the maximum
    // plus one closing line that says so.
    for (int i = 0; i < 20; ++i)
        intake.refuse(QStringLiteral("a binary frame"));
    lines = dir.errorLogLines();
    EXPECT_EQ(lines.size(), FeedIntake::MaxBadLinesPerConnection + 1);
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("この接続では以降を記録しません")));
    // A new connection starts the count again, so the next refusal is logged: the maximum, the
    // closing line and this one.
    intake.startConnection();
    intake.refuse(QStringLiteral("a binary frame"));
    EXPECT_EQ(dir.errorLogLines().size(), FeedIntake::MaxBadLinesPerConnection + 2);
    // Information the feed carries besides is passed over in silence.
    EXPECT_EQ(take({{QStringLiteral("code"), 555}}), Outcome::Ignored);
    EXPECT_EQ(dir.errorLogLines().size(), FeedIntake::MaxBadLinesPerConnection + 2);
}

} // namespace
