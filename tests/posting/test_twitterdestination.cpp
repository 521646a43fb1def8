// The Twitter destination against the API stand-in: posts leave on the
// destination's own thread, and a stalled server holds back no other one.
#include "posting/twitterdestination.h"

#include "support/apistandin.h"
#include "support/tempappdir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TwitterAccount accountFor(const ApiStandin &standin, TwitterApi api, int timeoutMs = 20000) {
    TwitterAccount account;
    account.consumerKey = ApiStandin::ConsumerKey;
    account.consumerSecret = ApiStandin::ConsumerSecret;
    account.accessToken = ApiStandin::AccessToken;
    account.accessTokenSecret = ApiStandin::AccessTokenSecret;
    account.config.apiHost = account.config.apiHostV2 = account.config.webHost = standin.host();
    account.config.caFile = standin.caFile();
    account.config.timeoutMs = timeoutMs;
    account.config.api = api;
    account.userAgent = QStringLiteral("Zentrel test");
    return account;
}

// Sets no age limit, reply, description or priority; a test that needs one sets it on the returned
// report.
Report report(quint64 sequence, const QString &text, const QString &picture = {}) {
    Report r;
    r.sequence = sequence;
    r.kind = ReportKind::Eew;
    r.text = text;
    r.picture = picture;
    return r;
}

// A picture of 2,000 bytes in the folder; empty when it could not be written.
QString writePicture(const TempAppDir &appDir) {
    const QString picture = appDir.file(QStringLiteral("Img0001.png"));
    QFile file(picture);
    // A short write counts as a failure too, since a truncated picture would blur what the tests
    // say about uploads.
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(2000, 'p')) != 2000)
        return {};
    // The file is closed, and its buffer flushed, as the function returns, so the caller gets a
    // path whose bytes are all on disk.
    return picture;
}

// Results reach the test through its event loop, so the loop has to run while the test waits. The
// condition is checked once more after the deadline, which lets an answer that came in the last
// round count. Callers assert the result before they index into a spy, because a time-out leaves
// the spy short.
bool waitFor(const std::function<bool()> &done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(TwitterDestination, PostsWithEitherApiAndAnswersWithThePostId) {
    TempAppDir appDir;
    const QString picture = writePicture(appDir);
    ASSERT_FALSE(picture.isEmpty());

    ApiStandin standin;
    TwitterDestination v11(accountFor(standin, TwitterApi::V1_1), true);
    TwitterDestination v2(accountFor(standin, TwitterApi::V2), true);
    QSignalSpy v11Done(&v11, &Destination::finished);
    QSignalSpy v2Done(&v2, &Destination::finished);
    QSignalSpy v2Reports(&v2, &Destination::clientReport);
    v11.post(report(1, QStringLiteral("1.1 の投稿")));
    ASSERT_TRUE(waitFor([&] { return v11Done.size() == 1; }, 10000));
    v2.post(report(2, QStringLiteral("v2 の投稿"), picture));
    ASSERT_TRUE(waitFor([&] { return v2Done.size() == 1; }, 10000));

    EXPECT_EQ(v11Done[0][0].toULongLong(), 1u);
    const auto v11Outcome = v11Done[0][1].value<PostOutcome>();
    EXPECT_TRUE(v11Outcome.ok);
    EXPECT_EQ(v11Outcome.postId, QStringLiteral("1"));
    const auto v2Outcome = v2Done[0][1].value<PostOutcome>();
    EXPECT_TRUE(v2Outcome.ok);
    EXPECT_EQ(v2Outcome.postId, QStringLiteral("2"));
    // A post with a picture is told in one line under PostTweet/Media, not in one for the upload
    // and another for the tweet.
    ASSERT_EQ(v2Reports.size(), 1);
    EXPECT_EQ(v2Reports[0][0].toString(), QStringLiteral("Info: PostTweet/Media"));

    QStringList paths;
    for (const QJsonObject &r : standin.requests())
        paths << r[QStringLiteral("path")].toString();
    // The text alone takes one request with 1.1. The v2 post takes three: the upload, the
    // description, then the tweet, which must come last because it refers to the uploaded picture.
    EXPECT_EQ(paths, (QStringList{"/1.1/statuses/update.json", "/2/media/upload",
                                  "/2/media/metadata", "/2/tweets"}));

    // A report to be posted as a reply names the post it answers on the wire.
    Report reply = report(3, QStringLiteral("続報"));
    reply.replyTo = v2Outcome.postId;
    v2.post(reply);
    ASSERT_TRUE(waitFor([&] { return v2Done.size() == 2; }, 10000));
    EXPECT_TRUE(v2Done[1][1].value<PostOutcome>().ok);
    EXPECT_EQ(standin.requests().last()[QStringLiteral("reply_to")].toString(), v2Outcome.postId);
}

// The access log is on only when the account names its file: then each
// exchange is one entry naming the destination and the host, the secrets
// masked; without a file nothing is written.
TEST(TwitterDestination, WritesTheAccessLogOnlyWhenTheAccountNamesIt) {
    TempAppDir appDir;
    const QString logFile = appDir.file(QStringLiteral("ZentrelAccess.log"));
    ApiStandin standin;
    // Off has to come first. Both rounds look at the same path, so a log written by the "on" round
    // would still be there and fail the other check.
    for (const bool on : {false, true}) {
        TwitterAccount account = accountFor(standin, TwitterApi::V2);
        account.accessLogFile = on ? logFile : QString();
        TwitterDestination destination(account, true);
        QSignalSpy done(&destination, &Destination::finished);
        destination.post(report(on ? 2 : 1, QStringLiteral("アクセスログ")));
        ASSERT_TRUE(waitFor([&] { return done.size() == 1; }, 10000));
        EXPECT_EQ(QFile::exists(logFile), on);
    }
    const QString log = QString::fromUtf8(appDir.read(QStringLiteral("ZentrelAccess.log")));
    EXPECT_TRUE(log.contains(QStringLiteral(" Twitter ") + standin.host() +
                             QStringLiteral("\r\nSent\r\nPOST https://") + standin.host() +
                             QStringLiteral("/2/tweets\r\n")))
        << log.toStdString();
    // A v2 post without a picture is a single exchange, so one "Sent" shows that the round with
    // the log off added nothing.
    EXPECT_EQ(log.count(QStringLiteral("\r\nSent\r\n")), 1);
    EXPECT_FALSE(log.contains(ApiStandin::AccessTokenSecret));
}

TEST(TwitterDestination, AStalledServerHoldsBackNoOtherDestination) {
    ApiStandin::Options stalling;
    stalling.faults = {QStringLiteral("stall")};
    // The stall of 30 seconds far outlasts the client's 4, so it is the client's time-out that
    // ends the post and not a late answer.
    stalling.stallSeconds = 30;
    ApiStandin stalled(stalling);
    ApiStandin healthy;
    TwitterDestination slow(accountFor(stalled, TwitterApi::V2, 4000), true);
    TwitterDestination fast(accountFor(healthy, TwitterApi::V2, 4000), true);
    QSignalSpy slowDone(&slow, &Destination::finished);
    QSignalSpy fastDone(&fast, &Destination::finished);
    QSignalSpy slowReports(&slow, &Destination::clientReport);

    slow.post(report(1, QStringLiteral("stalls")));
    fast.post(report(1, QStringLiteral("goes")));
    // The slow post is handed over first, so a thread shared by the two would make the fast one
    // wait behind it.
    ASSERT_TRUE(waitFor([&] { return fastDone.size() == 1; }, 10000));
    EXPECT_TRUE(fastDone[0][1].value<PostOutcome>().ok);
    // Holds only while the fast post finishes within the slow one's 4 seconds.
    EXPECT_EQ(slowDone.size(), 0) << "the stalled post is still waiting for its time-out";

    ASSERT_TRUE(waitFor([&] { return slowDone.size() == 1; }, 15000));
    const auto outcome = slowDone[0][1].value<PostOutcome>();
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, QStringLiteral("Read timed out."));
    ASSERT_EQ(slowReports.size(), 1);
    EXPECT_EQ(slowReports[0][0].toString(), QStringLiteral("Error: PostTweet"));
}

TEST(TwitterDestination, TakesReportsFromVorlaneOnlyWhenAuthorizedAtStart) {
    ApiStandin standin;
    TwitterAccount none = accountFor(standin, TwitterApi::V1_1);
    none.accessToken.clear();
    // The second argument says whether the account was authorized at start. With it false and no
    // access token, neither kind of report is taken.
    TwitterDestination later(none, false);
    Report fromVorlane = report(1, QStringLiteral("x"));
    Report manual = fromVorlane;
    manual.kind = ReportKind::Manual;
    EXPECT_FALSE(later.takes(fromVorlane));
    EXPECT_FALSE(later.takes(manual));
    // A complete account opens the destination to manual posts only. The state at start is not
    // revised by setAccount, so automatic reports stay refused until a destination is built as
    // authorized.
    later.setAccount(accountFor(standin, TwitterApi::V1_1)); // the PIN flow ended
    EXPECT_FALSE(later.takes(fromVorlane));
    EXPECT_TRUE(later.takes(manual));
    later.shutDown();
    // shutDown overrides the account: even the manual report accepted a moment ago is now refused.
    EXPECT_FALSE(later.takes(manual));
}

// The report's age limit covers the whole post: a v2 post whose picture went
// up and whose tweet then meets a stalled server ends when the report is too
// old, not a whole time-out later.
TEST(TwitterDestination, AStalledPostEndsWithTheReportsAgeLimit) {
    TempAppDir appDir;
    const QString picture = writePicture(appDir);
    ASSERT_FALSE(picture.isEmpty());
    ApiStandin standin;
    TwitterDestination destination(accountFor(standin, TwitterApi::V2), true);
    QSignalSpy done(&destination, &Destination::finished);
    QSignalSpy reports(&destination, &Destination::clientReport);
    // A first post, so that the one below spends its time on the server alone.
    destination.post(report(1, QStringLiteral("第1報")));
    ASSERT_TRUE(waitFor([&] { return done.size() == 1; }, 15000));
    // Faults are used up one per request: the upload and the description pass, and the tweet
    // stalls. Queued before the first post, the list would have lost an entry to it.
    standin.queueFaults({QStringLiteral("pass"), QStringLiteral("pass"), QStringLiteral("stall")});
    Report late = report(2, QStringLiteral("第2報"), picture);
    // The limit of 3 seconds lies well below the account's time-out of 20. The wait below allows
    // 15, so a post that ran to its time-out would fail there.
    late.msUntilStale = 3000;

    destination.post(late);
    ASSERT_TRUE(waitFor([&] { return done.size() == 2; }, 15000));

    EXPECT_FALSE(done[1][1].value<PostOutcome>().ok);
    // One line for each of the two posts: the upload that succeeded gets none of its own when the
    // tweet after it is given up.
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[1][1].toString(),
              QStringLiteral("Given up: the report's age limit was reached."));
    QStringList paths;
    for (const QJsonObject &r : standin.requests())
        paths << r[QStringLiteral("path")].toString();
    // The second /2/tweets appears once, so the stalled tweet was not tried again.
    EXPECT_EQ(paths,
              (QStringList{"/2/tweets", "/2/media/upload", "/2/media/metadata", "/2/tweets"}));
}

} // namespace

namespace {

// The two lists run in step: reports[i] holds the lines told while the post behind outcomes[i] was
// under way.
struct Posted {
    QList<PostOutcome> outcomes;
    QList<QStringList> reports; // "text1 | text2"
};

// Posts the reports one after the other and collects what the destination said.
Posted postAll(TwitterDestination &destination, const QList<Report> &reports) {
    // The spies live for one call, so their counts start at 0 even when the destination has posted
    // before.
    QSignalSpy done(&destination, &Destination::finished);
    QSignalSpy told(&destination, &Destination::clientReport);
    Posted posted;
    for (const Report &r : reports) {
        // Marks where this report's lines begin. They are collected once `finished` has arrived,
        // which relies on a client's lines coming before it.
        const qsizetype before = told.size();
        destination.post(r);
        // On a time-out the lists stay shorter than the input. Callers therefore assert the number
        // of outcomes before they look at one.
        if (!waitFor([&] { return done.size() == posted.outcomes.size() + 1; }, 15000))
            break;
        posted.outcomes << done.last()[1].value<PostOutcome>();
        QStringList lines;
        for (qsizetype i = before; i < told.size(); ++i)
            lines << told[i][0].toString() + QStringLiteral(" | ") + told[i][1].toString();
        posted.reports << lines;
    }
    return posted;
}

QStringList pathsOf(const ApiStandin &standin) {
    QStringList paths;
    for (const QJsonObject &r : standin.requests())
        paths << r[QStringLiteral("path")].toString();
    return paths;
}

} // namespace

// X refuses a text it has seen lately: the refusal is told once, with its
// reason, and not sent again.
TEST(TwitterDestination, ADuplicateIsReportedOnceAndNotSentAgain) {
    for (const TwitterApi api : {TwitterApi::V1_1, TwitterApi::V2}) {
        SCOPED_TRACE(int(api));
        ApiStandin standin;
        TwitterDestination x(accountFor(standin, api), true);
        const Posted posted = postAll(x, {report(1, QStringLiteral("【キャンセル】")),
                                          report(2, QStringLiteral("【キャンセル】"))});
        ASSERT_EQ(posted.outcomes.size(), 2);
        EXPECT_TRUE(posted.outcomes[0].ok);
        EXPECT_FALSE(posted.outcomes[1].ok);
        ASSERT_EQ(posted.reports[1].size(), 1);
        EXPECT_TRUE(posted.reports[1][0].startsWith(QStringLiteral("Error: PostTweet | ")));
        EXPECT_TRUE(posted.reports[1][0].contains(QStringLiteral("同じ文面の投稿が最近あるため")))
            << posted.reports[1][0].toStdString();
        // Two posts, two requests: a retry of the refused one would show up as a third.
        EXPECT_EQ(pathsOf(standin).size(), 2);
    }
}

// A picture that cannot be read costs the post nothing but the picture; the
// one that can is uploaded with its description (v2).
TEST(TwitterDestination, AnUnreadablePictureIsLeftOutAndAReadableOneDescribed) {
    TempAppDir appDir;
    const QString good = appDir.file(QStringLiteral("Img0001.png"));
    const QString large = appDir.file(QStringLiteral("Img0002.png"));
    const QString shared = appDir.file(QStringLiteral("Img0003.png"));
    // Against the limit of 1,000 bytes set below, 300 passes and 5,000 does not. The third file
    // has a size that passes, so only its permissions can be the reason for leaving it out.
    for (const auto &[path, size] : {std::pair{good, 300}, {large, 5000}, {shared, 300}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'p'));
    }
    // Adds write permission for everybody and keeps the rest, so the file itself stays readable.
    QFile::setPermissions(shared, QFile::permissions(shared) | QFile::WriteOther);

    const struct {
        const char *name;
        QString picture;
        bool leftOut;
    } cases[] = {
        {"missing", appDir.file(QStringLiteral("Img0009.png")), true},
        {"too large", large, true},
        {"anybody may change it", shared, true},
        {"readable", good, false},
    };
    for (const TwitterApi api : {TwitterApi::V1_1, TwitterApi::V2}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (api == TwitterApi::V2 ? " v2" : " 1.1"));
            ApiStandin standin;
            TwitterAccount account = accountFor(standin, api);
            account.config.maxPictureBytes = 1000;
            TwitterDestination x(account, true);
            Report r = report(1, QStringLiteral("震度5弱"), c.picture);
            r.altText = QStringLiteral("震源の地図: 福島県沖 M5.1");
            const Posted posted = postAll(x, {r});
            ASSERT_EQ(posted.outcomes.size(), 1);
            EXPECT_TRUE(posted.outcomes[0].ok);
            const QStringList lines = posted.reports[0];
            const QList<QJsonObject> requests = standin.requests();
            if (c.leftOut) {
                // The lost picture is an error line of its own, ahead of the OK for the text. The
                // outcome is still a success, and the single request carries no media.
                ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
                EXPECT_TRUE(lines[0].startsWith(QStringLiteral(
                    "Error: PostTweet/Media | 画像を読めないため画像なしで投稿します (")));
                EXPECT_EQ(lines[1], QStringLiteral("Info: PostTweet | OK"));
                ASSERT_EQ(requests.size(), 1);
                EXPECT_TRUE(requests[0][QStringLiteral("media")].isNull());
            } else if (api == TwitterApi::V2) {
                EXPECT_EQ(lines, QStringList{QStringLiteral("Info: PostTweet/Media | OK")});
                EXPECT_EQ(pathsOf(standin),
                          (QStringList{"/2/media/upload", "/2/media/metadata", "/2/tweets"}));
                // The description travels in the second request, between the upload and the tweet.
                EXPECT_EQ(requests[1][QStringLiteral("alt_text")].toString(), r.altText);
            } else {
                // With 1.1 the picture and the text go up together in one request, so there is no
                // separate step for the description.
                EXPECT_EQ(lines, QStringList{QStringLiteral("Info: PostTweet/Media | OK")});
                EXPECT_EQ(pathsOf(standin),
                          QStringList{QStringLiteral("/1.1/statuses/update_with_media.json")});
            }
            // The tweet is the last request with either API. Its text must be the report's own,
            // whether or not the picture was left out.
            EXPECT_EQ(requests.last()[QStringLiteral("status")].toString(), r.text);
        }
    }
}

// Without a description of its own a picture is called what it is.
TEST(TwitterDestination, APictureWithoutADescriptionGetsAGeneralOne) {
    TempAppDir appDir;
    const QString picture = appDir.file(QStringLiteral("Img0001.png"));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(300, 'p'));
    // Needed because `file` lives until the end of the test: without it some bytes could still sit
    // in its buffer when the destination reads the picture.
    file.close();
    ApiStandin standin;
    TwitterDestination x(accountFor(standin, TwitterApi::V2), true);
    const Posted posted = postAll(x, {report(1, QStringLiteral("震度3"), picture)});
    ASSERT_EQ(posted.outcomes.size(), 1);
    EXPECT_TRUE(posted.outcomes[0].ok);
    ASSERT_EQ(standin.requests().size(), 3);
    // Index 1 is the description request, after the upload and before the tweet.
    EXPECT_EQ(standin.requests()[1][QStringLiteral("alt_text")].toString(),
              QStringLiteral("地震情報の画像"));
}

// At or below the reserve X gets only a manual post and the reports that
// matter most; unknown counts hold nothing back.
TEST(TwitterDestination, TheReserveKeepsXsLastPostsForTheReportsThatMatterMost) {
    // Each triple is the limit, what remains and the reset time, first for the user and then for
    // the app. The smaller remainder decides: appLow has 10 left for the user but 2 for the app,
    // so a reserve of 3 is reached.
    const XDailyLimits unknown;
    const XDailyLimits userLow{{17, 3, 0}, {1500, 900, 0}};
    const XDailyLimits appLow{{17, 10, 0}, {1500, 2, 0}};
    const XDailyLimits plenty{{17, 4, 0}, {1500, 900, 0}};
    const XDailyLimits spent{{17, 0, 0}, {}};
    // Equal counts as reached: 3 left with a reserve of 3 holds a report back, while 4 left, or a
    // reserve of 2, lets it go. A reserve of 0 still holds back the lesser reports once nothing is
    // left, but not those that matter most.
    const struct {
        XDailyLimits daily;
        int reserve;
        ReportKind kind;
        bool mattersMost;
        bool takes;
    } cases[] = {
        {unknown, 3, ReportKind::Eew, false, true},
        {plenty, 3, ReportKind::Eew, false, true},
        {userLow, 3, ReportKind::Eew, false, false},
        {userLow, 3, ReportKind::Eew, true, true},
        {appLow, 3, ReportKind::Kmm, false, false},
        {appLow, 3, ReportKind::QuakeInfo, true, true},
        {userLow, 3, ReportKind::Manual, false, true},
        {userLow, 2, ReportKind::Eew, false, true},
        {spent, 0, ReportKind::Eew, false, false},
        {spent, 0, ReportKind::Eew, true, true},
    };
    for (const auto &c : cases) {
        Report r;
        r.kind = c.kind;
        r.mattersMost = c.mattersMost;
        EXPECT_EQ(XTakesReport(r, c.daily, c.reserve), c.takes)
            << c.daily.tighter().remaining << " left, reserve " << c.reserve;
    }
}

// The counts of one answer decide the next report: with the reserve reached
// a report that matters less is left out with one info line, unsent; one
// that matters most still goes out.
TEST(TwitterDestination, WithTheReserveReachedOnlyTheReportsThatMatterMostGoOut) {
    ApiStandin standin;
    // Starts the day's count at 5 of 17. The account sets no reserve, so the steps below rest on
    // the default, which is reached at 3 left.
    standin.setDaily({{QStringLiteral("user_limit"), 17}, {QStringLiteral("user_remaining"), 5}});
    TwitterDestination x(accountFor(standin, TwitterApi::V2), true);
    const auto eew = [](quint64 n, bool mattersMost) {
        Report r = report(n, QStringLiteral("第%1報").arg(n));
        r.mattersMost = mattersMost;
        return r;
    };
    // 5 left: taken, 4 left after it; then 3 after the next; then the reserve.
    const Posted posted = postAll(x, {eew(1, true), eew(2, false), eew(3, false), eew(4, true)});
    ASSERT_EQ(posted.outcomes.size(), 4);
    EXPECT_TRUE(posted.outcomes[0].ok);
    EXPECT_TRUE(posted.outcomes[1].ok);
    EXPECT_FALSE(posted.outcomes[2].ok);
    // leftOut tells a report held back on purpose from one that failed, as `ok` is false for both.
    // Its line is accordingly an "Info" and names the count that decided.
    EXPECT_TRUE(posted.outcomes[2].leftOut);
    ASSERT_EQ(posted.reports[2].size(), 1);
    EXPECT_TRUE(posted.reports[2][0].startsWith(QStringLiteral("Info: PostTweet | ")));
    EXPECT_TRUE(posted.reports[2][0].contains(QStringLiteral("残り 3/17")))
        << posted.reports[2][0].toStdString();
    EXPECT_TRUE(posted.outcomes[3].ok);
    // Four reports but three requests: the third never reached the server.
    EXPECT_EQ(pathsOf(standin).size(), 3);
    // Each outcome carries the counts for the 投稿先 row, the left-out one too.
    const QStringList left{"残り 4/17", "残り 3/17", "残り 3/17", "残り 2/17"};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(
            posted.outcomes[i].accountNote.startsWith(left[i] + QStringLiteral(" (リセット ")))
            << posted.outcomes[i].accountNote.toStdString();
}

// What the 投稿先 row shows of X's posts for the day: the tighter count,
// and when it resets in local time.
TEST(TwitterDestination, TheRowShowsWhatIsLeftOfTheDayAndWhenItResets) {
    // A fixed offset of nine hours, handed to XDailyText, keeps the expected times the same
    // whatever zone the machine is in.
    const QTimeZone tokyo(9 * 3600);
    const qint64 reset = QDateTime(QDate(2024, 1, 2), QTime(9, 5), tokyo).toSecsSinceEpoch();
    // The third case shows 2/1500 over 12/17, as what remains counts and not the size of the
    // limit, and takes the reset from that same count, an hour later. A limit of -1 is left out of
    // the text, a reset of 0 drops the bracket, and with no counts at all the row stays empty.
    const struct {
        XDailyLimits daily;
        const char *shown;
    } cases[] = {
        {{}, ""},
        {{{17, 12, reset}, {}}, "残り 12/17 (リセット 09:05)"},
        {{{17, 12, reset}, {1500, 2, reset + 3600}}, "残り 2/1500 (リセット 10:05)"},
        {{{-1, 4, reset}, {}}, "残り 4 (リセット 09:05)"},
        {{{}, {1500, 0, 0}}, "残り 0/1500"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(XDailyText(c.daily, tokyo), QString::fromUtf8(c.shown));
    }
}
