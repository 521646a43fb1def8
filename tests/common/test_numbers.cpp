/*
 * Checks reading numbers from text, writing them with fixed decimals, and counting a tweet's
 * length. The Try functions return false for bad text, while StrToInt raises an error with a
 * message for the user. Integers are read more strictly than floats, which may have spaces around
 * them.
 */
#include "common/error.h"
#include "common/numbers.h"
#include "common/tweetlength.h"

#include <gtest/gtest.h>

namespace {

TEST(Numbers, IntegerConversion) {
    // The lowest int is written as a subtraction because 2147483648 by itself does not fit an int.
    struct Case {
        const char *text;
        bool ok;
        int value;
    } cases[] = {{"0", true, 0},
                 {"12", true, 12},
                 {"-7", true, -7},
                 {"+3", true, 3},
                 {"007", true, 7},
                 {"", false, 0},
                 {" 1", false, 0},
                 {"1 ", false, 0},
                 {"X", false, 0},
                 {"1.5", false, 0},
                 {"-", false, 0},
                 {"2147483647", true, 2147483647},
                 {"2147483648", false, 0},
                 {"-2147483648", true, -2147483647 - 1},
                 {"99999999999999999999", false, 0}};
    for (const auto &c : cases) {
        int v = -1;
        EXPECT_EQ(TryStrToInt(QString::fromLatin1(c.text), v), c.ok) << c.text;
        // The value is compared only after success; what a failed call leaves in v is not tested.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    try {
        StrToInt(QStringLiteral("X"));
        FAIL() << "no exception";
    } catch (const ZentrelError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("''X'' は整数ではありません"));
    }
}

TEST(Numbers, FloatConversion) {
    // "1e999" is too large for a double and is refused like "nan" and "inf", so a success always
    // gives a finite number.
    struct Case {
        const char *text;
        bool ok;
        double value;
    } cases[] = {{"1.8", true, 1.8},   {"5", true, 5},      {"-0.5", true, -0.5},
                 {" 2.5 ", true, 2.5}, {"1e2", true, 100},  {".5", true, 0.5},
                 {"5.", true, 5},      {"-", false, 0},     {"", false, 0},
                 {"abc", false, 0},    {"1,5", false, 0},   {"nan", false, 0},
                 {"inf", false, 0},    {"1e999", false, 0}, {"1.2.3", false, 0}};
    for (const auto &c : cases) {
        double v = -1;
        EXPECT_EQ(TryStrToFloat(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Numbers, FixedFormatRoundsDecimalDigits) {
    // 9.95 is stored slightly below its decimal value, yet gives 10.0, because the rounding works
    // on the decimal digits. A half rounds up, a result of zero loses its minus sign, and the
    // width pads on the left but never shortens.
    struct Case {
        double value;
        int decimals, width;
        const char *text;
    } cases[] = {{3.0, 1, 2, "3.0"},  {99.0, 1, 2, "99.0"}, {12.5, 1, 2, "12.5"},
                 {0.25, 1, 2, "0.3"}, {9.95, 1, 2, "10.0"}, {3.5, 1, 1, "3.5"},
                 {0.0, 1, 1, "0.0"},  {-0.04, 1, 1, "0.0"}, {7.0, 1, 5, "  7.0"}};
    for (const auto &c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals, c.width), QString::fromLatin1(c.text))
            << c.value;
}

TEST(TweetLength, CountsUtf16CodeUnits) {
    EXPECT_EQ(CountTweetLength(QString()), 0);
    EXPECT_EQ(CountTweetLength(QStringLiteral("a\r\nb")), 4);
    // The globe lies outside the basic plane and takes two units: 2 + 2 = 4.
    EXPECT_EQ(CountTweetLength(QStringLiteral("地震🌏")), 4);
}

} // namespace
