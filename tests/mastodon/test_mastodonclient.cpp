// The Mastodon client against the stand-in instance: pictures, the
// instance's limit, faults and retries, replies.
#include "mastodon/mastodonclient.h"

#include "common/logplaces.h"
#include "mastodon/mastodontextlength.h"
#include "mastodonfixture.h"
#include "support/cleanline.h"
#include "support/tempappdir.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QList>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString StatusPath = QStringLiteral("/api/v1/statuses");
const QString MediaPath = QStringLiteral("/api/v2/media");
// The expected first halves of the lines a client reports: the level, then the step. The second
// half is the message, which tests compare separately when it matters.
const QString InfoPost = QStringLiteral("Info: Mastodon.PostStatus");
const QString ErrorPost = QStringLiteral("Error: Mastodon.PostStatus");
const QString ErrorMedia = QStringLiteral("Error: Mastodon.UploadMedia");
const QString ErrorCheck = QStringLiteral("Error: Mastodon.CheckStatus");
const QString CredentialsPath = QStringLiteral("/api/v1/accounts/verify_credentials");
const QString ListingPath = QStringLiteral("/api/v1/accounts/109000000000000001/statuses");
// One look for a status whose answer was lost, then a repeat: the requests
// follow each other in an order the faults below can be queued for.
const MastodonRetryTiming LookOnce{0, 0, 120000};

QStringList pathsOf(const QList<QJsonObject> &records) {
    QStringList paths;
    for (const QJsonObject &r : records)
        paths << r.value(QStringLiteral("path")).toString();
    return paths;
}

// The body the client sent. A record without one gives an empty object, so a missing field reads
// as an empty string or as not contained.
QJsonObject jsonOf(const QJsonObject &record) {
    return record.value(QStringLiteral("json")).toObject();
}

// Asks the instance's limits, as the destination's warm-up does, and waits
// for the answer.
bool knowsTheInstance(MastodonClient &client) {
    // Call this before queuing faults. Otherwise the question about the limits could take the
    // first fault and shift all the others by one request. It returns false when no answer has
    // come after ten seconds.
    client.warmUp();
    return QTest::qWaitFor([&] { return client.instanceFigures().known; }, 10000);
}

TEST(MastodonClient, PostsTextAndPicturesAndAnswersWithTheStatusId) {
    TempAppDir appDir;
    const QString picture = WritePicture(appDir.path());
    // The picture is answered as unfinished twice and as ready the third time, which accounts for
    // the three media polls in the expected paths.
    MastodonStandin instance({QStringLiteral("processing_polls=2")});
    MastodonClient client(instance.account());
    ASSERT_TRUE(knowsTheInstance(client));
    CollectedReports reports;

    // Posted first and without a picture, so the paths also show that a plain report goes out in a
    // single request.
    Report textOnly = EewReport(1, QStringLiteral("緊急地震速報 第1報 https://example.jp/map"));
    const PostOutcome first = client.post(textOnly, {}, reports.sink());
    Report withPicture = EewReport(2, QStringLiteral("緊急地震速報 第2報"), QStringLiteral("2"));
    withPicture.picture = picture;
    withPicture.altText = QStringLiteral("緊急地震速報（予報） 第2報の画像: 震央 石川県能登地方");
    const PostOutcome second = client.post(withPicture, {}, reports.sink());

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
    EXPECT_EQ(uploaded.value(QStringLiteral("description")).toString(), withPicture.altText);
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
        EXPECT_EQ(r.value(QStringLiteral("language")).toString(), "ja");
        EXPECT_EQ(RecordHeader(r, QStringLiteral("Authorization")),
                  "Bearer " + MastodonStandin::Token);
        EXPECT_FALSE(RecordHeader(r, QStringLiteral("Idempotency-Key")).isEmpty());
    }
    // Two reports need two keys. With one key for both, the server would take the second for a
    // repeat and answer with the first status.
    EXPECT_NE(RecordHeader(statuses[0], QStringLiteral("Idempotency-Key")),
              RecordHeader(statuses[1], QStringLiteral("Idempotency-Key")));
}

// One fault and what has to follow from it. The number of requests and the number of statuses made
// are kept apart because they differ after a retry: a 503 and then a success is two requests and
// one status.
struct FaultCase {
    const char *name;
    QStringList serviceOptions;
    // One entry for each request, in the order sent; once the list is used up, requests are
    // answered normally.
    QStringList faults; // for the requests after the instance's limit was asked
    bool withPicture;
    int timeoutMs;
    bool ok;
    int statusRequests;
    int statusesMade;
    // The report lines in order. A picture that fails adds its own line before that of the status.
    QStringList places;
    QString messagePart;
};

// After a failure that may have made the status, the account's statuses
// are looked at (verify_credentials once for the account's id, then the
// listing) before the status is sent again: "pass" holds their places in
// the queue of faults.
TEST(MastodonClient, FaultsAreReportedAndOnlyTheKeyedStatusIsRetried) {
    const QString pass = QStringLiteral("pass");
    // Take "server error three times": the status gets 503, the account's id and the listing pass,
    // the status gets 503, the listing passes, the status gets 503. The id is asked for once, so
    // the second look costs one request instead of two. A refusal such as 401, 403 or 422 ends
    // after one request.
    const QList<FaultCase> cases{
        {"token refused", {}, {"status:401"}, false, 20000, false, 1, 0, {ErrorPost}, "401"},
        {"scope refused", {}, {"status:403"}, false, 20000, false, 1, 0, {ErrorPost}, "403"},
        {"bad request", {}, {"status:422"}, false, 20000, false, 1, 0, {ErrorPost}, "422"},
        {"server error, not made: sent again",
         {},
         {"status:503"},
         false,
         20000,
         true,
         2,
         1,
         {InfoPost},
         {}},
        {"dropped, not made: sent again", {}, {"drop"}, false, 20000, true, 2, 1, {InfoPost}, {}},
        {"answer lost after posting: found, not sent again",
         {"lost_answers=1"},
         {},
         false,
         20000,
         true,
         1,
         1,
         {InfoPost},
         {}},
        {"stalled, not made: sent again", {}, {"stall"}, false, 1500, true, 2, 1, {InfoPost}, {}},
        {"server error three times",
         {},
         {"status:503", pass, pass, "status:503", pass, "status:503"},
         false,
         20000,
         false,
         3,
         0,
         {ErrorPost},
         "503"},
        {"stalled every time",
         {},
         {"stall", pass, pass, "stall", pass, "stall"},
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
        // The server stalls for ten seconds, longer than the 1000 or 1500 ms the stall cases
        // allow, so it is the client's time-out that ends the request.
        MastodonStandin instance(c.serviceOptions, 10);
        MastodonClient client(instance.account(c.timeoutMs), {}, LookOnce);
        ASSERT_TRUE(knowsTheInstance(client));
        instance.standin().queueFaults(c.faults);
        Report report = EewReport(1, QStringLiteral("緊急地震速報"));
        if (c.withPicture)
            report.picture = picture;
        CollectedReports reports;

        const PostOutcome outcome = client.post(report, {}, reports.sink());

        EXPECT_EQ(outcome.ok, c.ok) << outcome.message.toStdString();
        EXPECT_EQ(instance.requests(StatusPath).size(), c.statusRequests);
        EXPECT_EQ(instance.statusesMade(), c.statusesMade);
        EXPECT_EQ(reports.places(), c.places);
        // A picture is uploaded once whatever happens to it. After a 500 or a dropped connection
        // the status goes without it, while a 401 stops the report, since the status would be
        // refused with the same token.
        EXPECT_EQ(instance.requests(MediaPath).size(), c.withPicture ? 1 : 0);
        if (c.ok) {
            EXPECT_FALSE(outcome.postId.isEmpty());
            QString made;
            // Joins the ids of all statuses made. Had a retry made a second one, two ids would
            // stand in a row and the comparison below would fail.
            for (const QJsonObject &r : instance.requests(StatusPath))
                made += r.value(QStringLiteral("created")).toString();
            EXPECT_EQ(outcome.postId, made) << "a repeat answers with the post first made";
        } else {
            EXPECT_TRUE(outcome.message.contains(c.messagePart)) << outcome.message.toStdString();
            // The last reported line and the returned outcome must carry the same text, so the
            // caller and the log never disagree about the reason.
            EXPECT_EQ(reports.items.last().second, outcome.message);
        }
        // Nothing left over means that the client sent at least as many requests as the case had
        // planned for.
        EXPECT_EQ(instance.standin().pendingFaults(), QStringList{});
    }
}

// What the instance says reaches the report as one short clean line: a
// message of 4,000,000 characters, one with line breaks, escapes and
// direction overrides, one that echoes the request's token.
TEST(MastodonClient, AnInstanceMessageReachesTheReportAsOneShortCleanLine) {
    // One client takes all the hostile answers in turn, so each case also shows that the answer
    // before it left the client able to go on.
    MastodonStandin instance;
    MastodonClient client(instance.account());
    ASSERT_TRUE(knowsTheInstance(client));
    quint64 sequence = 0;
    for (const HostileMessage &m : HostileMessages) {
        instance.standin().queueFaults({QString::fromLatin1(m.fault)});
        CollectedReports reports;
        const PostOutcome outcome =
            client.post(EewReport(++sequence, QStringLiteral("緊急地震速報")), {}, reports.sink());
        EXPECT_FALSE(outcome.ok) << m.fault;
        EXPECT_EQ(reports.places(), QStringList{ErrorPost});
        EXPECT_EQ(reports.items.value(0).second, outcome.message);
        // Fits the codes 400 to 409. The status line stays in front, so the reason is still
        // readable when the server's own text is long or garbled.
        EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("HTTP/1.1 40")));
        ExpectShownAsOneCleanLine(outcome.message, m, QStringLiteral("Bearer ****"));
        // Where the server echoes the token, the mask has to stand in its place, and this holds
        // for the returned message as well as for the reported one.
        EXPECT_FALSE(outcome.message.contains(MastodonStandin::Token)) << m.fault;
    }
}

// A 429 is final for this report: the client sends nothing more and hands the wait back to its
// caller in retryAfterMs.
TEST(MastodonClient, TooManyRequestsIsReportedWithTheWaitTheInstanceAskedFor) {
    MastodonStandin instance({QStringLiteral("rate_limit_reset_seconds=120")});
    MastodonClient client(instance.account());
    ASSERT_TRUE(knowsTheInstance(client));
    instance.standin().queueFaults({QStringLiteral("status:429")});
    CollectedReports reports;
    Report report = EewReport(1, QStringLiteral("x"));
    report.staleAfterMs = 600000; // longer than the wait asked for

    const PostOutcome outcome = client.post(report, {}, reports.sink());

    EXPECT_FALSE(outcome.ok);
    // The server names a moment 120 s ahead, and some time passes before the client works out what
    // remains. Hence a range that ends at 120000 and not an exact value.
    EXPECT_GT(outcome.retryAfterMs, 100000);
    EXPECT_LE(outcome.retryAfterMs, 120000);
    EXPECT_EQ(instance.requests(StatusPath).size(), 1) << "a 429 is not retried";
    ASSERT_EQ(reports.places(), QStringList{ErrorPost});
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("429")));
    EXPECT_TRUE(outcome.message.contains(QStringLiteral(" s"))) << outcome.message.toStdString();
}

// A text over the limit is still posted, in a shorter form. It therefore gives two lines, an error
// about the cut and then the success, while the short text gives only the success.
TEST(MastodonClient, CutsATextOverTheInstancesLimitAndSaysSo) {
    MastodonStandin instance({QStringLiteral("max_characters=40")});
    MastodonClient client(instance.account());
    ASSERT_TRUE(knowsTheInstance(client));
    CollectedReports reports;
    const QString text = QStringLiteral(
        "【緊急地震速報】石川県能登地方で地震 最大震度７ 強い揺れに警戒 https://a.jp/m");

    const PostOutcome cut = client.post(EewReport(1, text), {}, reports.sink());
    const PostOutcome fits =
        client.post(EewReport(2, QStringLiteral("短い"), "2"), {}, reports.sink());

    ASSERT_TRUE(cut.ok) << cut.message.toStdString();
    ASSERT_TRUE(fits.ok);
    EXPECT_EQ(client.instanceFigures().characterLimit, 40);
    EXPECT_EQ(instance.requests(QStringLiteral("/api/v2/instance")).size(), 1) << "asked once";
    const QString posted =
        jsonOf(instance.requests(StatusPath)[0]).value(QStringLiteral("status")).toString();
    EXPECT_TRUE(posted.endsWith(QStringLiteral("…")));
    // The second argument is what one URL counts for, whatever its real length: Mastodon takes 23
    // characters. The plain length of the string would be the wrong measure.
    EXPECT_LE(MastodonTextLength(posted, 23), 40);
    EXPECT_EQ(reports.places(), (QStringList{ErrorPost, InfoPost, InfoPost}));
    // The line about the cut names the limit that caused it.
    EXPECT_TRUE(reports.items[0].second.contains(QStringLiteral("40")));
}

// A reply the server refuses must not lose the report. Three reports lead to four requests: the
// root, an accepted reply, a reply to the unknown status 999 that gets 404, and the same text
// again on its own.
TEST(MastodonClient, RepliesAndPostsOnItsOwnWhenTheReplyIsRefused) {
    MastodonStandin instance;
    MastodonClient client(instance.account());
    CollectedReports reports;

    const PostOutcome root = client.post(EewReport(1, QStringLiteral("第1報")), {}, reports.sink());
    Report reply = EewReport(2, QStringLiteral("第2報"), "2");
    // The first reply in a thread has the same status as its parent and as its root.
    reply.replyTo = reply.threadRoot = root.postId;
    const PostOutcome answered = client.post(reply, {}, reports.sink());
    Report orphan = EewReport(3, QStringLiteral("第3報"), "3");
    orphan.replyTo = orphan.threadRoot = QStringLiteral("999");
    const PostOutcome alone = client.post(orphan, {}, reports.sink());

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
    // The outcome carries the id of the status that stands alone, since the refused reply made
    // none.
    EXPECT_EQ(alone.postId, statuses[3].value(QStringLiteral("created")).toString());
    EXPECT_EQ(
        reports.places(),
        (QStringList{InfoPost, InfoPost, QStringLiteral("Error: Mastodon.PostReply"), InfoPost}));
}

// The Idempotency-Key must come from the report and not from the client object, so sending the
// same report through a new client gives back the first status. Four posts therefore make three
// statuses.
TEST(MastodonClient, OneReportIsOnePostHoweverOftenItIsSent) {
    MastodonStandin instance;
    CollectedReports reports;
    const Report report = EewReport(1, QStringLiteral("緊急地震速報 第1報"));
    // Two clients, as after a new account setting: the key still matches.
    const PostOutcome first = MastodonClient(instance.account()).post(report, {}, reports.sink());
    const PostOutcome again = MastodonClient(instance.account()).post(report, {}, reports.sink());
    Report manual;
    manual.kind = ReportKind::Manual;
    manual.text = QStringLiteral("テスト投稿");
    manual.sequence = 2;
    MastodonClient client(instance.account());
    const PostOutcome manual1 = client.post(manual, {}, reports.sink());
    // Only the sequence number changes between the two manual posts, and that is enough to make
    // them separate statuses although the text is the same.
    manual.sequence = 3;
    const PostOutcome manual2 = client.post(manual, {}, reports.sink());

    EXPECT_TRUE(first.ok && again.ok && manual1.ok && manual2.ok);
    EXPECT_EQ(again.postId, first.postId);
    EXPECT_NE(manual1.postId, manual2.postId) << "two manual posts of one text are two posts";
    EXPECT_EQ(instance.statusesMade(), 3);
}

// An empty token is noticed before anything is sent. The check at the end covers every path, so
// not even the instance's limits were asked for.
TEST(MastodonClient, WithoutATokenNothingIsSent) {
    MastodonStandin instance;
    MastodonAccount account = instance.account();
    account.accessToken.clear();
    MastodonClient client(account);
    CollectedReports reports;

    const PostOutcome outcome = client.post(EewReport(1, QStringLiteral("x")), {}, reports.sink());

    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(reports.places(), QStringList{ErrorPost});
    EXPECT_TRUE(instance.requests().isEmpty());
}

// ---- A broken or hostile instance ---------------------------------------------

// The figures an instance gives are kept within sane ranges: ten million
// characters for a URL, or INT_MAX, neither exhausts memory nor slows the
// cut, and a limit of one posts nothing rather than a lone "…". Ids given as
// numbers are taken to the last digit.
TEST(MastodonClient, TheInstancesFiguresAndIdsAreTakenWithinReason) {
    // Five characters stand before the URL, which matters for the sums in the cases below.
    const QString withUrl = QStringLiteral("震度５強 https://example.jp/map/20240101");
    // A set of figures the instance claims, and what the client makes of it. The text expected is
    // compared only when a status was sent.
    struct Case {
        const char *name;
        QStringList serviceOptions;
        bool ok;
        int statusRequests;
        QStringList places;
        QString posted; // the status's text, when one was sent
    };
    for (const Case &c : {
             Case{"a URL of ten million characters",
                  {QStringLiteral("characters_reserved_per_url=10000000")},
                  true,
                  1,
                  {ErrorPost, InfoPost},
                  QStringLiteral("震度５強 https:/…")},
             Case{"INT_MAX for both figures",
                  {QStringLiteral("characters_reserved_per_url=2147483647"),
                   QStringLiteral("max_characters=2147483647")},
                  true,
                  1,
                  {InfoPost},
                  withUrl},
             Case{"a limit of one character",
                  {QStringLiteral("max_characters=1")},
                  false,
                  0,
                  {ErrorPost},
                  {}},
             Case{
                 "ids as numbers", {QStringLiteral("numeric_ids=1")}, true, 1, {InfoPost}, withUrl},
         }) {
        SCOPED_TRACE(c.name);
        MastodonStandin instance(c.serviceOptions);
        MastodonClient client(instance.account());
        ASSERT_TRUE(knowsTheInstance(client));
        CollectedReports reports;

        const PostOutcome outcome = client.post(EewReport(1, withUrl), {}, reports.sink());

        EXPECT_EQ(outcome.ok, c.ok) << outcome.message.toStdString();
        EXPECT_EQ(reports.places(), c.places);
        const QList<QJsonObject> statuses = instance.requests(StatusPath);
        // Stops the test on a wrong count, because the first record is read next.
        ASSERT_EQ(statuses.size(), c.statusRequests);
        if (c.ok) {
            EXPECT_EQ(jsonOf(statuses[0]).value(QStringLiteral("status")).toString(), c.posted);
            // A JSON number held as a double is exact only up to 2^53, so a long id read that way
            // could lose its last digits and differ here.
            EXPECT_EQ(outcome.postId, statuses[0].value(QStringLiteral("created")).toString());
        } else {
            // With a limit of one there is no room for text beside the mark of the cut, so no
            // request goes out and the line names the report that was dropped.
            EXPECT_EQ(reports.items[0].second,
                      QStringLiteral("the instance's limit of 1 characters leaves nothing of "
                                     "the text; nothing was posted: EEW 20240101161010 第1報"));
        }
    }
}

// A picture over the instance's image_size_limit is not sent: the report
// goes without it, with one line. Before the instance has told its limit,
// the picture is tried.
TEST(MastodonClient, APictureOverTheInstancesLimitIsLeftOut) {
    TempAppDir appDir;
    const QString picture = WritePicture(appDir.path());
    // Measured from the file just written, so the limits of size - 1 and size lie exactly on
    // either side of the border.
    const qint64 size = QFileInfo(picture).size();
    // Shows that the limit itself is still allowed: a picture of exactly that size is uploaded,
    // and one byte more is left out.
    struct Case {
        const char *name;
        qint64 limit;
        // Whether the client has learned the limit before it posts. If not, it uploads the
        // picture, the server refuses it, and the status still goes out without it.
        bool asked;
        int uploads;
        QStringList places;
    };
    for (const Case &c : {
             Case{"over the limit", size - 1, true, 0, {ErrorMedia, InfoPost}},
             Case{"at the limit", size, true, 1, {InfoPost}},
             Case{"limit not known yet: the instance refuses it",
                  size - 1,
                  false,
                  1,
                  {ErrorMedia, InfoPost}},
         }) {
        SCOPED_TRACE(c.name);
        MastodonStandin instance({QStringLiteral("image_size_limit=%1").arg(c.limit)});
        MastodonClient client(instance.account());
        if (c.asked) {
            ASSERT_TRUE(knowsTheInstance(client));
        }
        CollectedReports reports;
        Report report = EewReport(1, QStringLiteral("震度３"));
        report.picture = picture;
        const PostOutcome outcome = client.post(report, {}, reports.sink());
        EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
        EXPECT_EQ(reports.places(), c.places);
        EXPECT_EQ(instance.requests(MediaPath).size(), c.uploads);
        // Only here does the client write the reason itself. In the case with an upload the error
        // line comes from the server's refusal.
        if (c.asked && c.uploads == 0) {
            EXPECT_TRUE(reports.items[0].second.contains(
                QStringLiteral("larger than the instance's limit of %1 bytes").arg(c.limit)))
                << reports.items[0].second.toStdString();
        }
    }
}

// The instance's limits are asked beside the posts: a hung /api/v2/instance
// delays none (the post below has less time than the question may take), a
// failed question is asked again only after a wait, and the post goes with
// the last known figures meanwhile.
TEST(MastodonClient, AHungInstanceDelaysNoPostAndIsAskedAgainLater) {
    // Every question about the limits is answered six seconds late.
    MastodonStandin instance({QStringLiteral("instance_stall_seconds=6")});
    MastodonLimitsTiming timing;
    timing.timeoutMs = 20000;
    MastodonClient patient(instance.account(), timing);
    patient.warmUp();
    CollectedReports reports;
    // The post has 4 s and the answer to the question takes 6, so a post that waited for it would
    // miss its deadline. That the figures are still unknown afterwards shows that the question was
    // open all the while.
    const PostOutcome posted = patient.post(EewReport(1, QStringLiteral("第1報")),
                                            ExchangeBudget::within(4000), reports.sink());
    EXPECT_TRUE(posted.ok) << posted.message.toStdString();
    EXPECT_FALSE(patient.instanceFigures().known);

    // The second client gives up at 0.3 s and may ask again 3 s later, at about 3.3 s.
    timing.timeoutMs = 300;
    timing.firstRetryMs = 3000;
    MastodonClient client(instance.account(), timing);
    client.warmUp(); // asks, and gives up after 0.3 s
    QTest::qWait(1000);
    // Sent about one second in, still within the wait, so this post must not start a new question.
    EXPECT_TRUE(client.post(EewReport(2, QStringLiteral("第2報"), "2"), {}, reports.sink()).ok);
    QTest::qWait(4000); // past the wait after the failure
    // By now some five seconds have passed, beyond the 3.3 s, so this post brings about the
    // client's second question but does not wait for it.
    EXPECT_TRUE(client.post(EewReport(3, QStringLiteral("第3報"), "3"), {}, reports.sink()).ok);
    const auto asked = [&] { return instance.requests(QStringLiteral("/api/v2/instance")).size(); };
    // Each question is recorded once the instance answers it, 6 s late.
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked() == 3; }, 20000)) << asked();
    // A short extra wait, so that a fourth question, if one was sent, has a chance to show up in
    // the count.
    QTest::qWait(500);
    EXPECT_EQ(asked(), 3) << "the patient client, then the other twice";
    // Both questions of this client timed out, so 500 is the figure it works with while it has
    // been told none.
    EXPECT_EQ(client.instanceFigures().characterLimit, 500);
}

// One deadline covers every step of a report: waiting for the picture to be
// processed, a slow server, the retries. Once it has passed nothing more is
// sent and the report fails saying why.
TEST(MastodonClient, OneDeadlineCoversEveryStepOfAReport) {
    // The beginning every outcome must have here: the deadline is given as the reason, before any
    // detail of the step it interrupted.
    const QString tooOld = QStringLiteral("Given up: the report's age limit was reached.");
    // Where the time runs out, and how many status requests had gone out by then.
    struct Case {
        const char *name;
        QStringList serviceOptions;
        QStringList faults;
        bool withPicture;
        qint64 budgetMs;
        int statusRequests;
        QStringList places;
    };
    TempAppDir appDir;
    const QString picture = WritePicture(appDir.path());
    // The first case spends its 3 s polling for the picture. A picture that fails is otherwise
    // left out and the text posted, but here no time remains, so there is no status request at
    // all. In the last case the two "pass" entries cover the look for the status after the 503, so
    // the stall meets the second status request.
    for (const Case &c : {
             Case{"a picture never processed",
                  {QStringLiteral("processing_polls=100000")},
                  {},
                  true,
                  3000,
                  0,
                  {ErrorMedia, ErrorPost}},
             Case{"a stalled status", {}, {QStringLiteral("stall")}, false, 3000, 1, {ErrorPost}},
             Case{"a 503, then a stalled retry",
                  {},
                  {QStringLiteral("status:503"), QStringLiteral("pass"), QStringLiteral("pass"),
                   QStringLiteral("stall")},
                  false,
                  4000,
                  2,
                  {ErrorPost}},
         }) {
        SCOPED_TRACE(c.name);
        // The stall of 30 s and the account's time-out of 20 s are both longer than the budgets of
        // 3 and 4 s, so only the budget can end these requests.
        MastodonStandin instance(c.serviceOptions, 30);
        MastodonClient client(instance.account(), {}, LookOnce);
        ASSERT_TRUE(knowsTheInstance(client));
        instance.standin().queueFaults(c.faults);
        Report report = EewReport(1, QStringLiteral("緊急地震速報"));
        if (c.withPicture)
            report.picture = picture;
        CollectedReports reports;

        const PostOutcome outcome =
            client.post(report, ExchangeBudget::within(c.budgetMs), reports.sink());

        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.message.startsWith(tooOld)) << outcome.message.toStdString();
        EXPECT_EQ(reports.places(), c.places);
        EXPECT_EQ(instance.requests(StatusPath).size(), c.statusRequests);
        // A stalled request makes no status, so the failure reported here is the whole truth:
        // nothing was posted.
        EXPECT_EQ(instance.statusesMade(), 0);
    }
}

// However long a 429 asks to wait, the wait kept ends with the report's age
// limit (a few minutes for a manual post), and the line says both.
TEST(MastodonClient, AnAbsurdWaitAskedByA429IsShortenedAndSaidSo) {
    // The three faults ask for the wait in different forms: a number of seconds, an HTTP date and
    // a reset time. Each has to be read without overflow and then cut to the same kind of bound.
    struct Case {
        const char *fault;
        bool manual;
        qint64 keptMs;
    };
    for (const Case &c : {
             Case{"ratelimit:Retry-After=1000000000000", false, 30000},
             Case{"ratelimit:Retry-After=Fri, 31 Dec 9999 23:59:59 GMT", false, 30000},
             Case{"ratelimit:X-RateLimit-Reset=9999-12-31T23:59:59.000Z", true, 300000},
         }) {
        SCOPED_TRACE(c.fault);
        MastodonStandin instance;
        MastodonClient client(instance.account());
        ASSERT_TRUE(knowsTheInstance(client));
        instance.standin().queueFaults({QString::fromLatin1(c.fault)});
        Report report = EewReport(1, QStringLiteral("x"));
        report.kind = c.manual ? ReportKind::Manual : ReportKind::Eew;
        // The early-warning report may be 30 s old, so its wait ends at 30000 ms. A manual post
        // has no age limit, given as -1, and is held to 300000 ms, five minutes.
        report.staleAfterMs = c.manual ? -1 : 30000;
        CollectedReports reports;

        const PostOutcome outcome = client.post(report, {}, reports.sink());

        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.retryAfterMs, c.keptMs);
        // The line ends with the shortened wait in seconds, so 30000 ms has to read as 30 and
        // 300000 ms as 300.
        EXPECT_TRUE(outcome.message.endsWith(
            QStringLiteral("秒は長すぎるため%1秒に縮めます)").arg(c.keptMs / 1000)))
            << outcome.message.toStdString();
        EXPECT_EQ(reports.places(), QStringList{ErrorPost});
    }
}

// A host setting that is not a host name posts nothing and says so, once.
TEST(MastodonClient, AnUnusableHostSettingFailsEachReportWithALine) {
    MastodonStandin instance;
    MastodonAccount account = instance.account();
    // The setting takes a bare host name. With the scheme in front it is a URL and is refused
    // before a connection is tried, so the instance sees no request.
    account.endpoint.host = QStringLiteral("https://") + account.endpoint.host;
    MastodonClient client(account);
    CollectedReports reports;

    const PostOutcome outcome = client.post(EewReport(1, QStringLiteral("x")), {}, reports.sink());

    EXPECT_FALSE(outcome.ok);
    // Stops here on any other count, since the next check reads the first line. One report gives
    // one line and no second one from a retry.
    ASSERT_EQ(reports.items.size(), 1);
    EXPECT_EQ(reports.items[0], (QPair<QString, QString>{ErrorPost, LogMessage::BadHost}));
    EXPECT_TRUE(instance.requests().isEmpty());
}

// ---- A status whose answer was lost ------------------------------------------

QString createdId(const MastodonStandin &instance) {
    // Gives the id of the first status really made, skipping requests that were refused, lost
    // before they took effect or answered as repeats.
    for (const QJsonObject &r : instance.requests(StatusPath)) {
        if (r.contains(QStringLiteral("created")))
            return r.value(QStringLiteral("created")).toString();
    }
    return {};
}

// The instance takes 3 s to make the status and stores its key only then;
// the client gives up waiting after 1 s. Sent again at once, the status
// would be made twice; the client looks among the account's statuses until
// the first shows up instead.
TEST(MastodonClient, ATimeOutOnASlowInstanceMakesExactlyOneStatus) {
    MastodonStandin instance({QStringLiteral("create_seconds=3")});
    // The time-out of one second falls well inside the three seconds the server needs. Unlike in
    // LookOnce the first two figures are not zero, so the client keeps looking while the status is
    // still being made.
    MastodonClient client(instance.account(1000), {}, MastodonRetryTiming{20000, 300, 120000});
    ASSERT_TRUE(knowsTheInstance(client));
    CollectedReports reports;
    const QString text = QStringLiteral(
        "緊急地震速報 第1報\n震源：石川県能登地方 https://example.jp/map/20240101161010");

    const PostOutcome outcome = client.post(EewReport(1, text), {}, reports.sink());

    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(instance.statusesMade(), 1);
    EXPECT_EQ(instance.requests(StatusPath).size(), 1) << "not sent again";
    EXPECT_EQ(outcome.postId, createdId(instance));
    // The time-out leaves no error line, because the status was found and the report did succeed.
    EXPECT_EQ(reports.places(), QStringList{InfoPost});
    // Shows where the id came from: the only request for the status was never answered in time, so
    // it was read from the account's statuses.
    EXPECT_FALSE(instance.requests(ListingPath).isEmpty());
}

// Some Mastodon versions answer a repeat of a key already stored with 500.
// Here the first answer is lost and the look after it fails, so the status
// is sent again and refused that way: the look after the repeat finds it.
TEST(MastodonClient, AServerErrorAfterARepeatOfAStatusThatExistsCountsAsPosted) {
    // The first option makes the status but loses its answer; the second makes the server answer
    // 500 when a stored key comes again.
    MastodonStandin instance(
        {QStringLiteral("lost_answers=1"), QStringLiteral("repeat_status=500")});
    MastodonClient client(instance.account(), {}, LookOnce);
    ASSERT_TRUE(knowsTheInstance(client));
    // The status (made, answer lost), verify_credentials, the listing.
    instance.standin().queueFaults({"pass", "pass", "status:503"});
    CollectedReports reports;

    const PostOutcome outcome =
        client.post(EewReport(1, QStringLiteral("緊急地震速報 第2報"), "2"), {}, reports.sink());

    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(outcome.postId, createdId(instance));
    EXPECT_EQ(instance.statusesMade(), 1);
    const QList<QJsonObject> statuses = instance.requests(StatusPath);
    // The first request made the status; the second went out because the failed look could not
    // tell whether it existed.
    ASSERT_EQ(statuses.size(), 2);
    EXPECT_EQ(statuses[1].value(QStringLiteral("answer")).toInt(), 500);
    EXPECT_TRUE(statuses[1].value(QStringLiteral("repeat")).toBool());
    // The repeat must carry the same key. With a new one the server would have made a second
    // status instead of answering 500.
    EXPECT_EQ(RecordHeader(statuses[0], QStringLiteral("Idempotency-Key")),
              RecordHeader(statuses[1], QStringLiteral("Idempotency-Key")));
    // The failed look is reported under its own name, and the report as a whole still ends as
    // posted.
    EXPECT_EQ(reports.places(), (QStringList{ErrorCheck, InfoPost}));
    EXPECT_TRUE(reports.items[0].second.contains(QStringLiteral("503")))
        << reports.items[0].second.toStdString();
}

// The listing is asked with the token. A token from before Zentrel asked
// for read:statuses is refused it; public and unlisted statuses are then
// looked for without the token. A private status cannot be seen that way:
// the status goes again under its key, with a line that says so and how to
// mend it.
TEST(MastodonClient, TheLookWorksWithTheScopesTheTokenHas) {
    // Lacks read:statuses. As it names token_scopes itself, the fixture does not add its own full
    // list.
    const QString oldScopes =
        QStringLiteral("token_scopes=write:statuses write:media read:accounts");
    // What the token may do and who may see the status together decide how the look is made.
    struct Case {
        const char *name;
        QString scopes;
        QString visibility;
        // One entry for each request to the listing, true when it carried the token. True and then
        // false means that the first was refused and the second made without it. For a private
        // status the second is left out, as it could not show it.
        QList<bool> listingsWithToken;
        int statusRequests;
        QStringList places;
    };
    for (const Case &c : {
             Case{"read:statuses, public", {}, "public", {true}, 1, {InfoPost}},
             Case{"read:statuses, private", {}, "private", {true}, 1, {InfoPost}},
             Case{"old scopes, public", oldScopes, "public", {true, false}, 1, {InfoPost}},
             Case{"old scopes, unlisted", oldScopes, "unlisted", {true, false}, 1, {InfoPost}},
             Case{"old scopes, private", oldScopes, "private", {true}, 2, {ErrorCheck, InfoPost}},
         }) {
        SCOPED_TRACE(c.name);
        QStringList options{QStringLiteral("lost_answers=1")};
        // An empty entry leaves the scopes to the fixture, whose default includes read:statuses.
        if (!c.scopes.isEmpty())
            options << c.scopes;
        MastodonStandin instance(options);
        MastodonAccount account = instance.account();
        account.visibility = c.visibility;
        MastodonClient client(account, {}, LookOnce);
        CollectedReports reports;

        const PostOutcome outcome =
            client.post(EewReport(1, QStringLiteral("緊急地震速報 第1報")), {}, reports.sink());

        ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
        EXPECT_EQ(outcome.postId, createdId(instance));
        // Holds also for the private case with two status requests: the second carries the same
        // key, so the server makes no further status.
        EXPECT_EQ(instance.statusesMade(), 1);
        EXPECT_EQ(instance.requests(StatusPath).size(), c.statusRequests);
        EXPECT_EQ(reports.places(), c.places);
        QList<bool> withToken;
        for (const QJsonObject &r : instance.requests(ListingPath))
            withToken << !RecordHeader(r, QStringLiteral("Authorization")).isEmpty();
        EXPECT_EQ(withToken, c.listingsWithToken);
        // Only the case that cannot look has this line. It must name the missing scope and the
        // visibility, and end with what the user can do about it.
        if (c.places.first() == ErrorCheck) {
            EXPECT_TRUE(reports.items[0].second.contains(QStringLiteral("read:statuses")));
            EXPECT_TRUE(reports.items[0].second.contains(QStringLiteral("private")));
            EXPECT_TRUE(reports.items[0].second.endsWith(
                QStringLiteral("Connect the account again on 投稿先 to grant read:statuses")))
                << reports.items[0].second.toStdString();
        }
    }
}

} // namespace
