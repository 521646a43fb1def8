/*
 * Checks the waits between reconnects, with a fixed number in place of the random source: they
 * double up to a limit, start over after a reset, and jitter can only shorten them.
 */
#include "feed/reconnectbackoff.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

QList<int> waits(ReconnectBackoff &backoff, int count) {
    QList<int> result;
    for (int i = 0; i < count; ++i)
        result << backoff.nextWaitMs();
    return result;
}

TEST(ReconnectBackoff, DoublesFromOneSecondToAMinute) {
    ReconnectBackoff backoff([] { return 0.0; }, 1000, 60000);
    EXPECT_EQ(waits(backoff, 9),
              (QList<int>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000}));
    backoff.reset();
    EXPECT_EQ(backoff.nextWaitMs(), 1000);
}

TEST(ReconnectBackoff, JitterShortensEachWaitByUpToAQuarter) {
    double r = 0.5;
    ReconnectBackoff backoff([&r] { return r; }, 1000, 60000);
    // The factor is 1 - r / 4: with 0.5, 1000 becomes 875 and 2000 becomes 1750. Below, 7 counts
    // as 1 and -3 as 0.
    EXPECT_EQ(waits(backoff, 2), (QList<int>{875, 1750}));
    r = 0.9999;
    EXPECT_EQ(backoff.nextWaitMs(), 3000);
    // A source out of its range cannot make a wait longer or negative.
    r = 7;
    EXPECT_EQ(backoff.nextWaitMs(), 6000);
    r = -3;
    EXPECT_EQ(backoff.nextWaitMs(), 16000);
}

} // namespace
