/*
 * Checks conversion between calendar parts, the numeric DateTime, milliseconds and text. Zero
 * stands for midnight on 1899/12/30. Differences are taken in whole milliseconds, because most
 * times of day are not exact as a binary fraction.
 */
#include "common/datetime.h"

#include <gtest/gtest.h>

namespace {

TEST(DateTime, EncodeDecodeRoundTrip) {
    // The dates lie on both sides of the zero day, some with a time of day, and include a leap
    // day.
    const DateTimeParts cases[] = {{2014, 4, 13, 22, 49, 2, 0}, {1899, 12, 30, 0, 0, 0, 0},
                                   {1, 1, 1, 12, 30, 15, 0},    {9999, 12, 31, 23, 59, 59, 0},
                                   {2024, 2, 29, 6, 0, 0, 0},   {1850, 6, 1, 6, 0, 0, 0}};
    for (const auto &p : cases) {
        DateTime t = -1;
        ASSERT_TRUE(TryEncodeDateTime(p, t)) << p.year;
        const DateTimeParts q = DecodeDateTime(t);
        EXPECT_EQ(std::tie(q.year, q.month, q.day, q.hour, q.minute, q.second),
                  std::tie(p.year, p.month, p.day, p.hour, p.minute, p.second))
            << p.year;
    }
    DateTime t = 0;
    // 2023 has no 29 February, and years start at 1.
    EXPECT_FALSE(TryEncodeDateTime({2023, 2, 29, 0, 0, 0, 0}, t));
    EXPECT_FALSE(TryEncodeDateTime({0, 1, 1, 0, 0, 0, 0}, t));
}

TEST(DateTime, ZeroFormatsAsMidnightOfTheEpoch) {
    EXPECT_EQ(FormatTime(0.0), QStringLiteral("00:00:00"));
    EXPECT_EQ(FormatDateTime(0.0), QStringLiteral("1899/12/30 00:00:00"));
}

TEST(DateTime, MillisecondArithmeticIsExact) {
    DateTime origin = 0;
    ASSERT_TRUE(TryEncodeDateTime({2014, 4, 13, 22, 49, 2, 0}, origin));
    // 80 seconds after 22:49:02 is 22:50:22, which is 72 seconds after 22:49:10.
    const qint64 arrival = DateTimeToMsecs(origin) + 80 * 1000;
    EXPECT_EQ(FormatTime(MsecsToDateTime(arrival)), QStringLiteral("22:50:22"));
    const QDateTime now(QDate(2014, 4, 13), QTime(22, 49, 10));
    EXPECT_EQ(arrival - DateTimeToMsecs(DateTimeFromQDateTime(now)), 72000);
    EXPECT_EQ(FormatDateTime(now), QStringLiteral("2014/04/13 22:49:10"));
}

} // namespace
