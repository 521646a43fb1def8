#include "feedfixture.h"

namespace {

TEST_F(Feed, PassesEachWarningAndInformationOnce) {
    connect();
    EXPECT_EQ(infoLines(QStringLiteral("接続しました: wss://127.0.0.1:")).size(), 1);
    standin.send({warning(QStringLiteral("w1"), 1)});
    standin.fault({QStringLiteral("repeat")});
    // The second warning has a new id but the same serial, so the feed has to know it by its event
    // and number. Of three messages and two repeats, two lines may remain.
    standin.send({warning(QStringLiteral("w1-again"), 1), information(QStringLiteral("q1"))});
    standin.fault({QStringLiteral("repeat")});
    ASSERT_TRUE(waitFor([&] { return lines.size() == 2; }));
    // The wait above ends as soon as two lines are there. This pause gives a late duplicate time
    // to arrive before the count is checked again.
    QTest::qWait(300);
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(serialOf(lines[0]), QStringLiteral("1"));
    EXPECT_TRUE(lines[1].startsWith(QLatin1String("8,q1,ScalePrompt,")));
}

TEST_F(Feed, AfterADropItReconnectsAndCatchesUpWithWhatIsStillFresh) {
    connect();
    standin.send({warning(QStringLiteral("w1"), 1)});
    // The first warning must have come through before the drop, or it would count as new in the
    // catch-up and change the numbers below.
    ASSERT_TRUE(waitFor([&] { return lines.size() == 1; }));
    // Sent while the feed was away: one fresh warning, one old information.
    standin.addHistory({information(QStringLiteral("old"), 600), warning(QStringLiteral("w2"), 2)});
    standin.fault({QStringLiteral("drop")});
    ASSERT_TRUE(waitFor([&] { return lines.size() == 2; }));
    EXPECT_EQ(serialOf(lines[1]), QStringLiteral("2"));
    // The first connection and one reconnect; more would mean that the feed had tried again
    // without need.
    EXPECT_EQ(accepted(), 2);
    EXPECT_EQ(infoLines(QStringLiteral("接続が切れました")).size(), 1);
    EXPECT_EQ(infoLines(QStringLiteral("接続しました")).size(), 2);
    // w1 again (already passed on), w2, and the old information.
    EXPECT_EQ(
        infoLines(QStringLiteral("再接続後に履歴を読みました: 3件のうち新しい報告1件を送ります"))
            .size(),
        1);
    // Makes sure there are enough entries for the index below, which looks two places before the
    // last status.
    ASSERT_GE(statuses.size(), 4);
    EXPECT_EQ(statuses[statuses.size() - 3].phase, FeedStatus::Phase::WaitingToReconnect);
}

TEST_F(Feed, ASilentServerIsLeftAndReconnected) {
    connect();
    standin.fault({QStringLiteral("silent")});
    // Both conditions are needed: the server can count a connection before the feed has finished
    // its handshake and calls itself connected.
    ASSERT_TRUE(waitFor([&] { return accepted() == 2 && connected(); }));
    EXPECT_EQ(infoLines(QStringLiteral("接続が切れました (2秒間応答がありません)")).size(), 1)
        << dir.infoLogLines().join(QLatin1Char('\n')).toStdString();
    // The feed must have asked with a ping before it gave the server up.
    EXPECT_GE(standin.state().value(QStringLiteral("pings")).toInt(), 1);
    // And the new connection works.
    standin.send({warning(QStringLiteral("w1"), 1)});
    EXPECT_TRUE(waitFor([&] { return lines.size() == 1; }));
}

TEST_F(Feed, GarbageCostsOneLineAndNothingElse) {
    connect();
    const QStringList faults = {
        QStringLiteral("garbage:not-json"),       QStringLiteral("garbage:unknown-code"),
        QStringLiteral("garbage:missing-fields"), QStringLiteral("garbage:wrong-types"),
        QStringLiteral("garbage:binary"),
    };
    for (const QString &fault : faults) {
        // Waiting for one more error line per fault keeps the faults apart, so a fault that logs
        // nothing or logs twice is noticed by its name.
        const qsizetype before = dir.errorLogLines().size();
        standin.fault({fault});
        EXPECT_TRUE(waitFor([&] { return dir.errorLogLines().size() == before + 1; }))
            << fault.toStdString();
    }
    const QStringList bad =
        errorLines(QStringLiteral("P2PQuake.Message:不正なメッセージを無視しました: "));
    EXPECT_EQ(bad.size(), faults.size());
    EXPECT_EQ(bad.filter(QStringLiteral("unknown code 999")).size(), 1);
    EXPECT_EQ(bad.filter(QStringLiteral("a binary frame")).size(), 1);
    // The same connection goes on.
    standin.send({warning(QStringLiteral("w1"), 1)});
    ASSERT_TRUE(waitFor([&] { return lines.size() == 1; }));
    // Still the first connection: bad messages must not cost a reconnect.
    EXPECT_EQ(accepted(), 1);
}

TEST_F(Feed, AFloodOfGarbageDoesNotFillTheLog) {
    connect();
    standin.fault({QStringLiteral("garbage:flood")});
    standin.send({warning(QStringLiteral("w1"), 1)});
    ASSERT_TRUE(waitFor([&] { return lines.size() == 1; }));
    // The warning was sent after the flood on the same connection, so once it has arrived the
    // garbage before it has been dealt with. The log then holds the allowed number of bad lines
    // and one more.
    EXPECT_EQ(dir.errorLogLines().size(), FeedIntake::MaxBadLinesPerConnection + 1);
}

// A frame too large, one without end, or text that is not UTF-8 ends the
// connection; the feed comes back and goes on.
TEST_F(Feed, OversizedEndlessOrBrokenFramesEndTheConnectionOnly) {
    connect();
    const QStringList faults = {QStringLiteral("garbage:huge-frame"),
                                QStringLiteral("garbage:endless"),
                                QStringLiteral("garbage:bad-utf8")};
    // The connection made by connect() is the first; each fault must add exactly one.
    int expected = 1;
    for (const QString &fault : faults) {
        standin.fault({fault});
        ++expected;
        EXPECT_TRUE(waitFor([&] { return accepted() == expected && connected(); }))
            << fault.toStdString();
    }
    EXPECT_EQ(infoLines(QStringLiteral("接続が切れました")).size(), faults.size());
    EXPECT_TRUE(lines.isEmpty());
    standin.send({warning(QStringLiteral("w1"), 1)});
    EXPECT_TRUE(waitFor([&] { return lines.size() == 1; }));
}

TEST_F(Feed, FailuresToConnectWaitLongerEachTimeAndAreLoggedOnce) {
    // Four failures of different kinds, set before connecting so that they meet the first four
    // attempts. The fifth succeeds.
    standin.fault({QStringLiteral("untrusted"), QStringLiteral("refuse"),
                   QStringLiteral("stall-connect"), QStringLiteral("reject-upgrade")});
    connect();
    QList<qint64> waits;
    // Each wait is the planned reconnect time less the moment its status arrived.
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        if (statuses[i].phase == FeedStatus::Phase::WaitingToReconnect)
            waits << statuses[i].reconnectAtMs - statusTimes[i];
    }
    // The slot reads the clock a moment after the feed did: within a few ms.
    const QList<qint64> expected{200, 400, 800, 800};
    ASSERT_EQ(waits.size(), expected.size());
    for (qsizetype i = 0; i < waits.size(); ++i)
        EXPECT_NEAR(double(waits[i]), double(expected[i]), 5.0) << i;
    const QStringList failures = infoLines(QStringLiteral("接続できません"));
    // Four attempts failed, yet the log has one line for them.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(infoLines(QStringLiteral("接続しました")).size(), 1);
}

TEST_F(Feed, AFailedCatchUpIsLoggedAndLiveMessagesGoOn) {
    connect();
    // Both go in one call, so the stall is in place when the drop makes the feed reconnect and ask
    // for the history.
    standin.fault({QStringLiteral("history-stall"), QStringLiteral("drop")});
    ASSERT_TRUE(waitFor([&] { return accepted() == 2 && connected(); }));
    // Arrives while the history is still being read: held, then passed on.
    standin.send({warning(QStringLiteral("w1"), 1)});
    ASSERT_TRUE(waitFor([&] { return lines.size() == 1; }));
    EXPECT_EQ(errorLines(QStringLiteral("P2PQuake.History:履歴を読めません: ")).size(), 1)
        << dir.errorLogLines().join(QLatin1Char('\n')).toStdString();
    standin.fault({QStringLiteral("history-status:500"), QStringLiteral("drop")});
    // Waits for the failed read to be logged first, so the next warning is sent when the catch-up
    // is over.
    ASSERT_TRUE(waitFor([&] { return errorLines(QStringLiteral("HTTP/1.1 500")).size() == 1; }));
    standin.send({warning(QStringLiteral("w2"), 2)});
    EXPECT_TRUE(waitFor([&] { return lines.size() == 2; }));
}

TEST_F(Feed, StopsWhenTurnedOffOrGivenABadHost) {
    connect();
    FeedSettings off = settings();
    off.enabled = false;
    feed->apply(off);
    // The status changes within apply(), with no wait; the server notices the closed connection a
    // little later.
    EXPECT_EQ(feed->status().phase, FeedStatus::Phase::Stopped);
    EXPECT_TRUE(waitFor([&] { return standin.connections() == 0; }));

    FeedSettings bad = settings();
    // A host must be a bare name. This one brings a scheme, a path and a query.
    bad.host = QStringLiteral("https://127.0.0.1/evil?x=1");
    feed->apply(bad);
    EXPECT_EQ(feed->status().phase, FeedStatus::Phase::Stopped);
    EXPECT_EQ(
        errorLines(QStringLiteral(
                       "P2PQuake.Connection:接続先が正しくありません: https://127.0.0.1/evil?x=1"))
            .size(),
        1);
    // Longer than the first reconnect wait of 200 ms, so a feed still trying would have shown up
    // in the count.
    QTest::qWait(300);
    EXPECT_EQ(accepted(), 1);
}

} // namespace
