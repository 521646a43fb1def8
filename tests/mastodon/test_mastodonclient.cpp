// The Mastodon client against the stand-in instance: pictures, the
// instance's limit, faults and retries, replies.
#include "mastodon/mastodonclient.h"

#include "mastodon/mastodontextlength.h"
#include "mastodonfixture.h"
#include "support/cleanline.h"
#include "support/tempappdir.h"

#include <QJsonArray>
#include <QList>
#include <gtest/gtest.h>

namespace {

const QString StatusPath = QStringLiteral("/api/v1/statuses");
const QString MediaPath = QStringLiteral("/api/v2/media");
const QString InfoPost = QStringLiteral("Info: Mastodon.PostStatus");
const QString ErrorPost = QStringLiteral("Error: Mastodon.PostStatus");
const QString ErrorMedia = QStringLiteral("Error: Mastodon.UploadMedia");

QStringList pathsOf(const QList<QJsonObject> &records) {
    QStringList paths;
    for (const QJsonObject &r : records)
        paths << r.value(QStringLiteral("path")).toString();
    return paths;
}

QJsonObject jsonOf(const QJsonObject &record) {
    return record.value(QStringLiteral("json")).toObject();
}

TEST(MastodonClient, PostsTextAndPicturesAndAnswersWithTheStatusId) {
    TempAppDir appDir;
    const QString picture = WritePicture(appDir.path());
    MastodonStandin instance({QStringLiteral("processing_polls=2")});
    MastodonClient client(instance.account());
    CollectedReports reports;

    Report textOnly = EewReport(1, QStringLiteral("緊急地震速報 第1報 https://example.jp/map"));
    const PostOutcome first = client.post(textOnly, reports.sink());
    Report withPicture = EewReport(2, QStringLiteral("緊急地震速報 第2報"), QStringLiteral("2"));
    withPicture.picture = picture;
    const PostOutcome second = client.post(withPicture, reports.sink());

    ASSERT_TRUE(first.ok) << first.message.toStdString();
    ASSERT_TRUE(second.ok) << second.message.toStdString();
    EXPECT_EQ(reports.places(), (QStringList{InfoPost, InfoPost}));
    const QList<QJsonObject> all = instance.requests();
    const QList<QJsonObject> media = instance.requests(MediaPath);
    ASSERT_EQ(media.size(), 1);
    const QJsonObject uploaded = media[0].value(QStringLiteral("media")).toObject();
    const QString mediaId = uploaded.value(QStringLiteral("id")).toString();
    EXPECT_EQ(uploaded.value(QStringLiteral("content_type")).toString(), "image/png");
    EXPECT_EQ(uploaded.value(QStringLiteral("filename")).toString(), "Img0001.png");
    EXPECT_EQ(pathsOf(all),
              (QStringList{"/api/v2/instance", StatusPath, MediaPath, "/api/v1/media/" + mediaId,
                           "/api/v1/media/" + mediaId, "/api/v1/media/" + mediaId, StatusPath}))
        << "the picture is polled until it is processed (two answers 206), then posted";

    const QList<QJsonObject> statuses = instance.requests(StatusPath);
    EXPECT_EQ(first.postId, statuses[0].value(QStringLiteral("created")).toString());
    EXPECT_EQ(second.postId, statuses[1].value(QStringLiteral("created")).toString());
    EXPECT_EQ(jsonOf(statuses[0]).value(QStringLiteral("status")).toString(), textOnly.text);
    EXPECT_FALSE(jsonOf(statuses[0]).contains(QStringLiteral("media_ids")));
    EXPECT_EQ(jsonOf(statuses[1]).value(QStringLiteral("media_ids")).toArray(),
              QJsonArray{mediaId});
    for (const QJsonObject &r : statuses) {
        EXPECT_EQ(jsonOf(r).value(QStringLiteral("visibility")).toString(), "public");
        EXPECT_EQ(RecordHeader(r, QStringLiteral("Authorization")),
                  "Bearer " + MastodonStandin::Token);
        EXPECT_FALSE(RecordHeader(r, QStringLiteral("Idempotency-Key")).isEmpty());
    }
    EXPECT_NE(RecordHeader(statuses[0], QStringLiteral("Idempotency-Key")),
              RecordHeader(statuses[1], QStringLiteral("Idempotency-Key")));
}

struct FaultCase {
    const char *name;
    QStringList serviceOptions;
    QStringList faults; // for the requests after the instance's limit was asked
    bool withPicture;
    int timeoutMs;
    bool ok;
    int statusRequests;
    int statusesMade;
    QStringList places;
    QString messagePart;
};

TEST(MastodonClient, FaultsAreReportedAndOnlyTheKeyedStatusIsRetried) {
    const QList<FaultCase> cases{
        {"token refused", {}, {"status:401"}, false, 20000, false, 1, 0, {ErrorPost}, "401"},
        {"scope refused", {}, {"status:403"}, false, 20000, false, 1, 0, {ErrorPost}, "403"},
        {"bad request", {}, {"status:422"}, false, 20000, false, 1, 0, {ErrorPost}, "422"},
        {"server error, then posted", {}, {"status:503"}, false, 20000, true, 2, 1, {InfoPost}, {}},
        {"dropped, then posted", {}, {"drop"}, false, 20000, true, 2, 1, {InfoPost}, {}},
        {"answer lost after posting: one post",
         {"lost_answers=1"},
         {},
         false,
         20000,
         true,
         2,
         1,
         {InfoPost},
         {}},
        {"stalled, then posted", {}, {"stall"}, false, 1500, true, 2, 1, {InfoPost}, {}},
        {"server error three times",
         {},
         {"status:503", "status:503", "status:503"},
         false,
         20000,
         false,
         3,
         0,
         {ErrorPost},
         "503"},
        {"stalled every time",
         {},
         {"stall", "stall", "stall"},
         false,
         1000,
         false,
         3,
         0,
         {ErrorPost},
         "Read timed out."},
        {"picture refused by the server: posted without it",
         {},
         {"status:500"},
         true,
         20000,
         true,
         1,
         1,
         {ErrorMedia, InfoPost},
         {}},
        {"picture dropped: not sent again, posted without it",
         {},
         {"drop"},
         true,
         20000,
         true,
         1,
         1,
         {ErrorMedia, InfoPost},
         {}},
        {"picture with a refused token: nothing posted",
         {},
         {"status:401"},
         true,
         20000,
         false,
         0,
         0,
         {ErrorMedia},
         "401"},
    };
    TempAppDir appDir;
    const QString picture = WritePicture(appDir.path());
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(c.name);
        MastodonStandin instance(c.serviceOptions, 10);
        MastodonClient client(instance.account(c.timeoutMs));
        client.characterLimit();
        instance.standin().queueFaults(c.faults);
        Report report = EewReport(1, QStringLiteral("緊急地震速報"));
        if (c.withPicture)
            report.picture = picture;
        CollectedReports reports;

        const PostOutcome outcome = client.post(report, reports.sink());

        EXPECT_EQ(outcome.ok, c.ok) << outcome.message.toStdString();
        EXPECT_EQ(instance.requests(StatusPath).size(), c.statusRequests);
        EXPECT_EQ(instance.statusesMade(), c.statusesMade);
        EXPECT_EQ(reports.places(), c.places);
        EXPECT_EQ(instance.requests(MediaPath).size(), c.withPicture ? 1 : 0);
        if (c.ok) {
            EXPECT_FALSE(outcome.postId.isEmpty());
            QString made;
            for (const QJsonObject &r : instance.requests(StatusPath))
                made += r.value(QStringLiteral("created")).toString();
            EXPECT_EQ(outcome.postId, made) << "a repeat answers with the post first made";
        } else {
            EXPECT_TRUE(outcome.message.contains(c.messagePart)) << outcome.message.toStdString();
            EXPECT_EQ(reports.items.last().second, outcome.message);
        }
        EXPECT_EQ(instance.standin().pendingFaults(), QStringList{});
    }
}

// What the instance says reaches the report as one short clean line: a
// message of 4,000,000 characters, one with line breaks, escapes and
// direction overrides, one that echoes the request's token.
TEST(MastodonClient, AnInstanceMessageReachesTheReportAsOneShortCleanLine) {
    MastodonStandin instance;
    MastodonClient client(instance.account());
    client.characterLimit();
    quint64 sequence = 0;
    for (const HostileMessage &m : HostileMessages) {
        instance.standin().queueFaults({QString::fromLatin1(m.fault)});
        CollectedReports reports;
        const PostOutcome outcome =
            client.post(EewReport(++sequence, QStringLiteral("緊急地震速報")), reports.sink());
        EXPECT_FALSE(outcome.ok) << m.fault;
        EXPECT_EQ(reports.places(), QStringList{ErrorPost});
        EXPECT_EQ(reports.items.value(0).second, outcome.message);
        EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("HTTP/1.1 40")));
        ExpectShownAsOneCleanLine(outcome.message, m, QStringLiteral("Bearer ****"));
        EXPECT_FALSE(outcome.message.contains(MastodonStandin::Token)) << m.fault;
    }
}

TEST(MastodonClient, TooManyRequestsIsReportedWithTheWaitTheInstanceAskedFor) {
    MastodonStandin instance({QStringLiteral("rate_limit_reset_seconds=120")});
    MastodonClient client(instance.account());
    client.characterLimit();
    instance.standin().queueFaults({QStringLiteral("status:429")});
    CollectedReports reports;

    const PostOutcome outcome = client.post(EewReport(1, QStringLiteral("x")), reports.sink());

    EXPECT_FALSE(outcome.ok);
    EXPECT_GT(outcome.retryAfterMs, 100000);
    EXPECT_LE(outcome.retryAfterMs, 120000);
    EXPECT_EQ(instance.requests(StatusPath).size(), 1) << "a 429 is not retried";
    ASSERT_EQ(reports.places(), QStringList{ErrorPost});
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("429")));
    EXPECT_TRUE(outcome.message.contains(QStringLiteral(" s"))) << outcome.message.toStdString();
}

TEST(MastodonClient, CutsATextOverTheInstancesLimitAndSaysSo) {
    MastodonStandin instance({QStringLiteral("max_characters=40")});
    MastodonClient client(instance.account());
    CollectedReports reports;
    const QString text = QStringLiteral(
        "【緊急地震速報】石川県能登地方で地震 最大震度７ 強い揺れに警戒 https://a.jp/m");

    const PostOutcome cut = client.post(EewReport(1, text), reports.sink());
    const PostOutcome fits = client.post(EewReport(2, QStringLiteral("短い"), "2"), reports.sink());

    ASSERT_TRUE(cut.ok) << cut.message.toStdString();
    ASSERT_TRUE(fits.ok);
    EXPECT_EQ(client.characterLimit(), 40);
    EXPECT_EQ(instance.requests(QStringLiteral("/api/v2/instance")).size(), 1) << "asked once";
    const QString posted =
        jsonOf(instance.requests(StatusPath)[0]).value(QStringLiteral("status")).toString();
    EXPECT_TRUE(posted.endsWith(QStringLiteral("…")));
    EXPECT_LE(MastodonTextLength(posted, 23), 40);
    EXPECT_EQ(reports.places(), (QStringList{ErrorPost, InfoPost, InfoPost}));
    EXPECT_TRUE(reports.items[0].second.contains(QStringLiteral("40")));
}

TEST(MastodonClient, RepliesAndPostsOnItsOwnWhenTheReplyIsRefused) {
    MastodonStandin instance;
    MastodonClient client(instance.account());
    CollectedReports reports;

    const PostOutcome root = client.post(EewReport(1, QStringLiteral("第1報")), reports.sink());
    Report reply = EewReport(2, QStringLiteral("第2報"), "2");
    reply.replyTo = reply.threadRoot = root.postId;
    const PostOutcome answered = client.post(reply, reports.sink());
    Report orphan = EewReport(3, QStringLiteral("第3報"), "3");
    orphan.replyTo = orphan.threadRoot = QStringLiteral("999");
    const PostOutcome alone = client.post(orphan, reports.sink());

    ASSERT_TRUE(root.ok);
    EXPECT_TRUE(answered.ok);
    EXPECT_TRUE(alone.ok);
    const QList<QJsonObject> statuses = instance.requests(StatusPath);
    ASSERT_EQ(statuses.size(), 4);
    EXPECT_FALSE(jsonOf(statuses[0]).contains(QStringLiteral("in_reply_to_id")));
    EXPECT_EQ(jsonOf(statuses[1]).value(QStringLiteral("in_reply_to_id")).toString(), root.postId);
    EXPECT_EQ(jsonOf(statuses[2]).value(QStringLiteral("in_reply_to_id")).toString(), "999");
    EXPECT_EQ(statuses[2].value(QStringLiteral("answer")).toInt(), 404);
    EXPECT_FALSE(jsonOf(statuses[3]).contains(QStringLiteral("in_reply_to_id")));
    EXPECT_EQ(jsonOf(statuses[3]).value(QStringLiteral("status")).toString(), orphan.text);
    EXPECT_EQ(alone.postId, statuses[3].value(QStringLiteral("created")).toString());
    EXPECT_EQ(
        reports.places(),
        (QStringList{InfoPost, InfoPost, QStringLiteral("Error: Mastodon.PostReply"), InfoPost}));
}

TEST(MastodonClient, OneReportIsOnePostHoweverOftenItIsSent) {
    MastodonStandin instance;
    CollectedReports reports;
    const Report report = EewReport(1, QStringLiteral("緊急地震速報 第1報"));
    // Two clients, as after a new account setting: the key still matches.
    const PostOutcome first = MastodonClient(instance.account()).post(report, reports.sink());
    const PostOutcome again = MastodonClient(instance.account()).post(report, reports.sink());
    Report manual;
    manual.kind = ReportKind::Manual;
    manual.text = QStringLiteral("テスト投稿");
    manual.sequence = 2;
    MastodonClient client(instance.account());
    const PostOutcome manual1 = client.post(manual, reports.sink());
    manual.sequence = 3;
    const PostOutcome manual2 = client.post(manual, reports.sink());

    EXPECT_TRUE(first.ok && again.ok && manual1.ok && manual2.ok);
    EXPECT_EQ(again.postId, first.postId);
    EXPECT_NE(manual1.postId, manual2.postId) << "two manual posts of one text are two posts";
    EXPECT_EQ(instance.statusesMade(), 3);
}

TEST(MastodonClient, WithoutATokenNothingIsSent) {
    MastodonStandin instance;
    MastodonAccount account = instance.account();
    account.accessToken.clear();
    MastodonClient client(account);
    CollectedReports reports;

    const PostOutcome outcome = client.post(EewReport(1, QStringLiteral("x")), reports.sink());

    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(reports.places(), QStringList{ErrorPost});
    EXPECT_TRUE(instance.requests().isEmpty());
}

} // namespace
