/*
 * Checks how the feed's time texts become moments and how a moment becomes the 14-digit stamp of a
 * record.
 */
#include "feed/feedtime.h"

#include <gtest/gtest.h>

namespace {

// Japan is nine hours ahead of UTC, so 08:59:59 on New Year's Day 2024 is still 2023 in UTC. A
// fraction may be short, .5 being 500 ms, but four digits, a blank at the end or a one-digit month
// make the text invalid.
TEST(FeedTime, ReadsJapanTimeWithOrWithoutMilliseconds) {
    struct Case {
        const char *text;
        const char *utc; // ISO with milliseconds; empty: not a feed time
    } cases[] = {
        {"2022/08/11 00:53:24", "2022-08-10T15:53:24.000Z"},
        {"2019/08/26 21:04:06.958", "2019-08-26T12:04:06.958Z"},
        {"2019/08/26 21:04:06.5", "2019-08-26T12:04:06.500Z"},
        {"2024/01/01 08:59:59", "2023-12-31T23:59:59.000Z"},
        {"2024/02/29 12:00:00", "2024-02-29T03:00:00.000Z"},
        {"2023/02/29 12:00:00", ""},
        {"2022/08/11 24:00:00", ""},
        {"2022-08-11 00:53:24", ""},
        {"2022/08/11T00:53:24", ""},
        {"2022/08/11 00:53:24 ", ""},
        {"2022/08/11 00:53:24.1234", ""},
        {"2022/8/11 00:53:24", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        const std::optional<QDateTime> moment = ParseFeedTime(QString::fromUtf8(c.text));
        const QString expected = QString::fromUtf8(c.utc);
        if (expected.isEmpty()) {
            EXPECT_FALSE(moment) << c.text;
            continue;
        }
        ASSERT_TRUE(moment) << c.text;
        EXPECT_EQ(moment->toUTC().toString(Qt::ISODateWithMs), expected) << c.text;
    }
}

TEST(FeedTime, RecordStampsShowTheLocalWallClock) {
    // The moment is 15:53:24 UTC, shown in three zones; the 512 ms are cut off, not rounded up to
    // 25 seconds.
    const QDateTime moment = *ParseFeedTime(QStringLiteral("2022/08/11 00:53:24.512"));
    EXPECT_EQ(RecordTimeStamp(moment, QTimeZone("Asia/Tokyo")), QStringLiteral("20220811005324"));
    EXPECT_EQ(RecordTimeStamp(moment, QTimeZone::utc()), QStringLiteral("20220810155324"));
    EXPECT_EQ(RecordTimeStamp(moment, QTimeZone(-5 * 3600)), QStringLiteral("20220810105324"));
}

} // namespace
