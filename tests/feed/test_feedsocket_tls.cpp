#include "feedfixture.h"

#include "common/logplaces.h"

#include <QRegularExpression>

// What the feed's own WebSocket client checks beyond what the feed's tests
// ask of every socket: the server's handshake and frames that break the
// protocol, answered pings, messages in fragments.

namespace {

// The last "接続できません" or "接続が切れました" line.
QString lastLoss(const QStringList &lines) {
    const QStringList losses =
        lines.filter(QRegularExpression(QStringLiteral("接続できません|接続が切れました")));
    return losses.isEmpty() ? QString() : losses.last();
}

TEST_F(Feed, AFragmentedMessageWithAPingBetweenIsPassedOnAndThePingAnswered) {
    connect();
    standin.fault({QStringLiteral("fragment-next")});
    // Japanese text, so that the fragments cut UTF-8 sequences.
    QJsonObject message = warning(QStringLiteral("w1"), 1);
    message.insert(QStringLiteral("comment"),
                   QStringLiteral("緊急地震速報（警報）が発表されました"));
    standin.send({message});
    ASSERT_TRUE(waitFor([&] { return lines.size() == 1; }))
        << (dir.infoLogLines() + dir.errorLogLines()).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(serialOf(lines[0]), QStringLiteral("1"));
    standin.fault({QStringLiteral("ping")});
    EXPECT_TRUE(
        waitFor([&] { return standin.state().value(QStringLiteral("pongs")).toInt() == 2; }));
    EXPECT_TRUE(connected());
    EXPECT_EQ(accepted(), 1);
}

TEST_F(Feed, AServerThatClosesIsAnsweredAndReconnected) {
    connect();
    standin.fault({QStringLiteral("close")});
    ASSERT_TRUE(waitFor([&] { return accepted() == 2 && connected(); }));
    EXPECT_TRUE(lastLoss(dir.infoLogLines()).contains(QStringLiteral("(close 1001 going away)")))
        << dir.infoLogLines().join(QLatin1Char('\n')).toStdString();
}

// Each costs the connection and one line saying why; the feed comes back.
TEST_F(Feed, FramesThatBreakTheProtocolEndTheConnection) {
    connect();
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("garbage:masked"), QStringLiteral("the server masked a frame")},
        {QStringLiteral("garbage:reserved-bits"), QStringLiteral("a reserved bit is set")},
        {QStringLiteral("garbage:reserved-opcode"), QStringLiteral("reserved opcode 3")},
        {QStringLiteral("garbage:huge-frame"),
         QStringLiteral("a message larger than 262144 bytes")},
        {QStringLiteral("garbage:bad-utf8"), QStringLiteral("text that is not UTF-8")},
    };
    int expected = 1;
    for (const auto &[fault, reason] : cases) {
        standin.fault({fault});
        ++expected;
        ASSERT_TRUE(waitFor([&] { return accepted() == expected && connected(); }))
            << fault.toStdString();
        EXPECT_TRUE(lastLoss(dir.infoLogLines()).contains(reason))
            << fault.toStdString() << ": " << lastLoss(dir.infoLogLines()).toStdString();
    }
    standin.send({warning(QStringLiteral("w1"), 1)});
    EXPECT_TRUE(waitFor([&] { return lines.size() == 1; }));
}

// Each is refused as the connection is opened (the failure is logged again
// because the connection before it had succeeded); the next attempt works.
TEST_F(Feed, AnAnswerThatIsNotAProperSwitchIsRefused) {
    connect();
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("redirect-upgrade"),
         QStringLiteral("answered HTTP/1.1 301 Moved Permanently")},
        {QStringLiteral("reject-upgrade"), QStringLiteral("answered HTTP/1.1 503")},
        {QStringLiteral("bad-accept"), QStringLiteral("Sec-WebSocket-Accept does not match")},
        {QStringLiteral("endless-upgrade"), QStringLiteral("header is longer than 16384 bytes")},
        {QStringLiteral("stall-upgrade"), FeedMessage::ConnectTimedOut},
    };
    int expected = 1;
    for (const auto &[fault, reason] : cases) {
        // The next connection takes the fault; the drop makes the feed open
        // one. Only upgraded connections count as accepted.
        standin.fault({fault, QStringLiteral("drop")});
        ++expected;
        // Caught up too, so that the next fault is not taken by the history's connection.
        ASSERT_TRUE(waitFor([&] {
            return accepted() == expected && connected() &&
                   standin.state().value(QStringLiteral("history_requests")).toInt() ==
                       expected - 1;
        })) << fault.toStdString();
        const QStringList failures = dir.infoLogLines().filter(QStringLiteral("接続できません"));
        ASSERT_FALSE(failures.isEmpty()) << fault.toStdString();
        EXPECT_TRUE(failures.last().contains(reason))
            << fault.toStdString() << ": " << failures.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
