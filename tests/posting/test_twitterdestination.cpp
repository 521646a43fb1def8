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

Report report(quint64 sequence, const QString &text, const QString &picture = {}) {
    Report r;
    r.sequence = sequence;
    r.kind = ReportKind::Eew;
    r.text = text;
    r.picture = picture;
    return r;
}

bool waitFor(const std::function<bool()> &done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(TwitterDestination, PostsWithEitherApiAndAnswersWithThePostId) {
    TempAppDir appDir;
    const QString picture = appDir.file(QStringLiteral("Img0001.png"));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2000, 'p'));
    file.close();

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
    ASSERT_EQ(v2Reports.size(), 1);
    EXPECT_EQ(v2Reports[0][0].toString(), QStringLiteral("Info: PostTweet/Media"));

    QStringList paths;
    for (const QJsonObject &r : standin.requests())
        paths << r[QStringLiteral("path")].toString();
    EXPECT_EQ(paths, (QStringList{"/1.1/statuses/update.json", "/2/media/upload", "/2/tweets"}));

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
    EXPECT_EQ(log.count(QStringLiteral("\r\nSent\r\n")), 1);
    EXPECT_FALSE(log.contains(ApiStandin::AccessTokenSecret));
}

TEST(TwitterDestination, AStalledServerHoldsBackNoOtherDestination) {
    ApiStandin::Options stalling;
    stalling.faults = {QStringLiteral("stall")};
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
    ASSERT_TRUE(waitFor([&] { return fastDone.size() == 1; }, 10000));
    EXPECT_TRUE(fastDone[0][1].value<PostOutcome>().ok);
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
    TwitterDestination later(none, false);
    Report fromVorlane = report(1, QStringLiteral("x"));
    Report manual = fromVorlane;
    manual.kind = ReportKind::Manual;
    EXPECT_FALSE(later.takes(fromVorlane));
    EXPECT_FALSE(later.takes(manual));
    later.setAccount(accountFor(standin, TwitterApi::V1_1)); // the PIN flow ended
    EXPECT_FALSE(later.takes(fromVorlane));
    EXPECT_TRUE(later.takes(manual));
    later.shutDown();
    EXPECT_FALSE(later.takes(manual));
}

// The report's age limit covers the whole post: a v2 post whose picture went
// up and whose tweet then meets a stalled server ends when the report is too
// old, not a whole time-out later.
TEST(TwitterDestination, AStalledPostEndsWithTheReportsAgeLimit) {
    TempAppDir appDir;
    const QString picture = appDir.file(QStringLiteral("Img0001.png"));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2000, 'p'));
    file.close();
    ApiStandin standin;
    TwitterDestination destination(accountFor(standin, TwitterApi::V2), true);
    QSignalSpy done(&destination, &Destination::finished);
    QSignalSpy reports(&destination, &Destination::clientReport);
    // A first post, so that the one below spends its time on the server alone.
    destination.post(report(1, QStringLiteral("第1報")));
    ASSERT_TRUE(waitFor([&] { return done.size() == 1; }, 15000));
    standin.queueFaults({QStringLiteral("pass"), QStringLiteral("stall")});
    Report late = report(2, QStringLiteral("第2報"), picture);
    late.msUntilStale = 3000;

    destination.post(late);
    ASSERT_TRUE(waitFor([&] { return done.size() == 2; }, 15000));

    EXPECT_FALSE(done[1][1].value<PostOutcome>().ok);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[1][1].toString(),
              QStringLiteral("Given up: the report's age limit was reached."));
    QStringList paths;
    for (const QJsonObject &r : standin.requests())
        paths << r[QStringLiteral("path")].toString();
    EXPECT_EQ(paths, (QStringList{"/2/tweets", "/2/media/upload", "/2/tweets"}));
}

} // namespace
