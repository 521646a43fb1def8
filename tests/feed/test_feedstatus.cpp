/*
 * Checks the status text for the phases listed, above all the countdown to a reconnect.
 */
#include "feed/feedstatus.h"

#include <gtest/gtest.h>

namespace {

TEST(FeedStatus, TextsOfThePage) {
    using Phase = FeedStatus::Phase;
    // The rest of the wait is rounded up and stays at 1 once it is over: 11900 ms show as 12
    // seconds, 1 ms as 1, and 3000 ms past the end still as 1.
    struct Case {
        FeedStatus status;
        qint64 nowMs;
        const char *text;
    } cases[] = {
        {{Phase::Stopped, 0}, 0, "停止"},
        {{Phase::Connected, 0}, 0, "接続中"},
        {{Phase::Connecting, 0}, 0, "接続を試みています"},
        {{Phase::WaitingToReconnect, 12000}, 0, "再接続待ち 12 秒"},
        {{Phase::WaitingToReconnect, 12000}, 100, "再接続待ち 12 秒"},
        {{Phase::WaitingToReconnect, 12000}, 1000, "再接続待ち 11 秒"},
        {{Phase::WaitingToReconnect, 12000}, 11999, "再接続待ち 1 秒"},
        {{Phase::WaitingToReconnect, 12000}, 15000, "再接続待ち 1 秒"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FeedStatusText(c.status, c.nowMs), QString::fromUtf8(c.text)) << c.text;
}

} // namespace
