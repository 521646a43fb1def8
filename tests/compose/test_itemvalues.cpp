/*
 * Checks the ordered list of names and values that the builders fill: how a value is looked up and
 * how it is replaced. Both tests use a sample with two names that differ only in case, so that the
 * rule of the first match shows.
 */
#include "compose/itemvalues.h"

#include <gtest/gtest.h>

namespace {

// Appending does not merge equal names, so the order of these calls decides which of the two is
// found.
ItemValues sample() {
    ItemValues items;
    items.append(QStringLiteral("EEW確度"), QStringLiteral("98%"));
    items.append(QStringLiteral("メイン画像URL"), QStringLiteral("/app/UpImages/Img0001.png"));
    items.append(QStringLiteral("<改行>"), QStringLiteral("\r\n"));
    items.append(QStringLiteral("eew確度"), QStringLiteral("second"));
    items.append(QStringLiteral("空"), QString());
    return items;
}

TEST(ItemValues, LooksUpByNameWithoutCaseFirstMatchWins) {
    const ItemValues items = sample();
    struct Case {
        const char *name;
        const char *value;
    } cases[] = {
        {"EEW確度", "98%"},
        {"eew確度", "98%"}, // the later "eew確度" is shadowed
        {"メイン画像url", "/app/UpImages/Img0001.png"},
        {"<改行>", "\r\n"},
        {"空", ""},
        {"missing", ""},
        {"", ""},
        {"EEW", ""}, // no prefix match
    };
    for (const Case &c : cases)
        EXPECT_EQ(items.value(QString::fromUtf8(c.name)), QString::fromUtf8(c.value)) << c.name;
    // An empty value and a missing name both read as "", so only contains can tell them apart.
    EXPECT_TRUE(items.contains(QStringLiteral("空")));
    EXPECT_FALSE(items.contains(QStringLiteral("missing")));
}

TEST(ItemValues, ReplaceKeepsThePlaceAndTouchesOnlyTheFirstMatch) {
    ItemValues items = sample();
    EXPECT_TRUE(items.replace(QStringLiteral("EEW確度"), QStringLiteral("-")));
    // A name that is not found gives false and is not added, as the unchanged number of lines
    // below shows.
    EXPECT_FALSE(items.replace(QStringLiteral("missing"), QStringLiteral("x")));
    EXPECT_EQ(items.lines(),
              (QStringList{QStringLiteral("EEW確度=-"),
                           QStringLiteral("メイン画像URL=/app/UpImages/Img0001.png"),
                           QStringLiteral("<改行>=\r\n"), QStringLiteral("eew確度=second"),
                           QStringLiteral("空=")}));
}

} // namespace
