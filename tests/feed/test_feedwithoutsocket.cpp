/*
 * Checks the feed in a build that has no socket to give it. apply() itself finds this out, so the
 * phase, the text and the error log can be read straight after it. The fixture also collects
 * record lines and phases, to show that nothing more comes later.
 */
#include "feed/feedsocket.h"
#include "feed/p2pquakefeed.h"

#include "support/tempappdir.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// The feed as a build without Qt WebSockets (Qt for Windows) has it: turning
// it on says once why it cannot connect, and nothing else ever happens.

namespace {

// Expected both in the status text and in the error line, so the two are compared with one string.
const QString Reason = QStringLiteral("このビルドでは利用できません (Qt WebSockets なし)");

class FeedWithoutSocket : public ::testing::Test {
protected:
    FeedWithoutSocket() {
        QObject::connect(&feed, &P2PQuakeFeed::recordLine,
                         [this](const QString &line) { lines << line; });
        QObject::connect(&feed, &P2PQuakeFeed::statusChanged,
                         [this](const FeedStatus &status) { statuses << status.phase; });
    }

    static FeedSettings settings(bool enabled,
                                 const QString &host = QStringLiteral("127.0.0.1:9")) {
        FeedSettings s;
        s.enabled = enabled;
        s.host = host;
        return s;
    }

    QString statusText() const { return FeedStatusText(feed.status(), feed.nowMs()); }

    TempAppDir dir;
    P2PQuakeFeed feed;
    QStringList lines;
    QList<FeedStatus::Phase> statuses;
};

TEST_F(FeedWithoutSocket, SaysWhyWithoutASocket) {
    EXPECT_EQ(FeedSocketUnavailability(), QStringLiteral("Qt WebSockets なし"));
    // Without a socket the factory returns null, and FeedSocketUnavailability() gives the cause
    // that Reason has in brackets.
    EXPECT_EQ(NewFeedSocket(1024, nullptr), nullptr);
}

TEST_F(FeedWithoutSocket, TurningItOnIsOneErrorLineAndAStateThatSaysWhy) {
    feed.apply(settings(true));
    EXPECT_EQ(feed.status().phase, FeedStatus::Phase::Unavailable);
    EXPECT_EQ(statusText(), Reason);
    const QStringList errors = dir.errorLogLines();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("P2PQuake.Connection")))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(Reason)) << errors[0].toStdString();
    EXPECT_TRUE(dir.infoLogLines().isEmpty());
}

TEST_F(FeedWithoutSocket, NothingFollowsNoRetryNoLoop) {
    feed.apply(settings(true));
    // Counted after apply(), whose own changes are not the question here.
    const qsizetype statusesBefore = statuses.size();
    // Runs the event loop, so a retry timer would get its turn.
    QTest::qWait(1500); // longer than the first wait before a retry
    EXPECT_EQ(statuses.size(), statusesBefore);
    EXPECT_EQ(dir.errorLogLines().size(), 1);
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(FeedWithoutSocket, EachTurningOnIsOneLineAndTurningOffStops) {
    // A line is due when the feed is turned on or its host changes, and none when it is turned off
    // or the same settings come again. The log is not emptied between steps, so the counts run 1,
    // 1, 1, 2, 3, 4.
    struct Step {
        FeedSettings settings;
        FeedStatus::Phase phase;
        int errorLines;
    } steps[] = {
        {settings(true), FeedStatus::Phase::Unavailable, 1},
        {settings(true), FeedStatus::Phase::Unavailable, 1}, // the same again: nothing new
        {settings(false), FeedStatus::Phase::Stopped, 1},
        {settings(true), FeedStatus::Phase::Unavailable, 2},
        {settings(true, QStringLiteral("example.org")), FeedStatus::Phase::Unavailable, 3},
        // Unavailable comes first: a bad host would not connect either.
        {settings(true, QStringLiteral("not a host/")), FeedStatus::Phase::Unavailable, 4},
    };
    int step = 0;
    for (const Step &s : steps) {
        feed.apply(s.settings);
        EXPECT_EQ(feed.status().phase, s.phase) << "step " << step;
        EXPECT_EQ(dir.errorLogLines().size(), s.errorLines) << "step " << step;
        ++step;
    }
    // The last step had a malformed host, yet the text still names the missing socket.
    EXPECT_EQ(statusText(), Reason);
}

} // namespace
