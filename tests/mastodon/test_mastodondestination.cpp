// The Mastodon destination: which reports it takes, and posting on its own thread.
#include "mastodon/mastodondestination.h"

#include "mastodonfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs this thread's event loop in slices of up to 10 ms until done() holds or ms have passed, so
// that work queued to this thread still gets delivered during the wait. done() is asked once more
// at the end, so a condition met in the last slice counts even when the time is up.
bool waitFor(const std::function<bool()> &done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

struct TakesCase {
    const char *name;
    bool enabled;
    QString host;
    QString token;
    bool takes;
};

// A host setting that cannot be used does not silence the destination: it
// takes the reports, and each fails with a line (see the client's tests).
TEST(MastodonDestination, TakesEveryReportWhileOnWithAToken) {
    // Only the switch and the token decide the answer: an empty host, or one with a scheme, still
    // expects true.
    const QList<TakesCase> cases{
        {"on and connected", true, QStringLiteral("mastodon.example"), QStringLiteral("t"), true},
        {"off", false, QStringLiteral("mastodon.example"), QStringLiteral("t"), false},
        {"no token", true, QStringLiteral("mastodon.example"), {}, false},
        {"no host", true, {}, QStringLiteral("t"), true},
        {"host with a scheme", true, QStringLiteral("https://mastodon.example"),
         QStringLiteral("t"), true},
    };
    // The two reports differ in kind alone, so a differing answer could only come from the kind.
    Report automatic = EewReport(1, QStringLiteral("x"));
    Report manual = automatic;
    manual.kind = ReportKind::Manual;
    // One destination serves all the rows, so each row also checks that setAccount replaces the
    // answer before it: "off" must turn true into false, and "no host" must turn it back.
    MastodonDestination destination(MastodonAccount{});
    EXPECT_EQ(destination.name(), QStringLiteral("Mastodon"));
    for (const TakesCase &c : cases) {
        MastodonAccount account;
        account.enabled = c.enabled;
        account.endpoint.host = c.host;
        account.accessToken = c.token;
        destination.setAccount(account);
        EXPECT_EQ(destination.takes(automatic), c.takes) << c.name;
        EXPECT_EQ(destination.takes(manual), c.takes) << c.name;
    }
    // The last row left an account that takes reports, so the false below can only come from
    // shutDown.
    destination.shutDown();
    EXPECT_FALSE(destination.takes(manual));
}

TEST(MastodonDestination, PostsOnItsThreadAndReportsThePostId) {
    MastodonStandin instance;
    MastodonDestination destination(instance.account());
    // The spies must be attached before post, since they record only what is emitted after that.
    QSignalSpy done(&destination, &Destination::finished);
    QSignalSpy reports(&destination, &Destination::clientReport);

    destination.post(EewReport(7, QStringLiteral("緊急地震速報")));
    ASSERT_TRUE(waitFor([&] { return done.size() == 1; }, 15000));

    // The 7 given to EewReport comes back with the outcome, which ties the result to its post.
    EXPECT_EQ(done[0][0].toULongLong(), 7u);
    const auto outcome = done[0][1].value<PostOutcome>();
    EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
    const QList<QJsonObject> statuses = instance.requests(QStringLiteral("/api/v1/statuses"));
    ASSERT_EQ(statuses.size(), 1);
    // The expected id comes from the request the instance recorded, not from a constant here.
    EXPECT_EQ(outcome.postId, statuses[0].value(QStringLiteral("created")).toString());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0][0].toString(), QStringLiteral("Info: Mastodon.PostStatus"));
    EXPECT_EQ(reports[0][1].toString(), QStringLiteral("OK"));
}

// A new setting (公開範囲 changed, 投稿する unticked) while a post waits for
// its server used to destroy the client inside that wait. It now takes
// effect with the next post; the one under way ends as it began.
TEST(MastodonDestination, ANewAccountWhileAPostWaitsTakesEffectAfterIt) {
    MastodonStandin instance({}, 3);
    MastodonDestination destination(instance.account(2000));
    QSignalSpy done(&destination, &Destination::finished);
    // The warm-up asks the instance's limits first.
    ASSERT_TRUE(waitFor(
        [&] { return !instance.requests(QStringLiteral("/api/v2/instance")).isEmpty(); }, 10000));
    // Queued only once the warm-up request has been recorded, so that the stall hits the post and
    // not the warm-up.
    instance.standin().queueFaults({QStringLiteral("stall")});
    const auto statuses = [&] { return instance.requests(QStringLiteral("/api/v1/statuses")); };

    destination.post(EewReport(1, QStringLiteral("第1報")));
    // The recorded status shows that the post is under way before the account changes.
    ASSERT_TRUE(waitFor([&] { return statuses().size() == 1; }, 10000)) << "the stall began";
    MastodonAccount changed = instance.account(2000);
    changed.visibility = QStringLiteral("unlisted");
    destination.setAccount(changed);
    // Off and on again while the post still waits: the last call leaves the account enabled and
    // unlisted, so the second post must go out.
    changed.enabled = false;
    destination.setAccount(changed);
    changed.enabled = true;
    destination.setAccount(changed);
    ASSERT_TRUE(waitFor([&] { return done.size() == 1; }, 15000));
    // Sent only after the first has finished, so done[0] and done[1] match the posts in order.
    destination.post(EewReport(2, QStringLiteral("第2報"), "2"));
    ASSERT_TRUE(waitFor([&] { return done.size() == 2; }, 15000));

    EXPECT_TRUE(done[0][1].value<PostOutcome>().ok) << "the stalled status was sent again";
    EXPECT_TRUE(done[1][1].value<PostOutcome>().ok);
    // Three requests for two posts: the stalled attempt, its repeat and the second report. mid(1)
    // drops the stalled one, which leaves "public" for the repeat and "unlisted" for the new post.
    ASSERT_EQ(statuses().size(), 3);
    QStringList visibilities;
    for (const QJsonObject &r : statuses().mid(1))
        visibilities << r.value(QStringLiteral("visibility")).toString();
    EXPECT_EQ(visibilities, (QStringList{"public", "unlisted"}))
        << "the stalled status was sent again as it began";
}

} // namespace
