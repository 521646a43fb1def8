/*
 * Checks the decision whether an EEW report is posted, given its finished items and the user's
 * conditions. The items arrive as text, so each threshold that is on has to read its own number
 * first. Meeting either threshold is enough, and with both off nothing is posted. The warning-only
 * setting replaces the thresholds entirely.
 */
#include "compose/sendcondition.h"

#include <gtest/gtest.h>

namespace {

// Fills just the three items the decision uses. They are found by name, so these names must match
// the ones the builder gives. The default "-" stands for no warning.
ItemValues eew(const char *magnitude, const char *intensity, const char *warning = "-") {
    ItemValues items;
    items.append(QStringLiteral("マグニチュード"), QString::fromUtf8(magnitude));
    items.append(QStringLiteral("現在地の予想震度"), QString::fromUtf8(intensity));
    items.append(QStringLiteral("現在地の警報"), QString::fromUtf8(warning));
    return items;
}

// Leaves warningOnly at its default, so the thresholds decide. Positions are steps of 0.5:
// magnitude position 10 means 5.0 and intensity position 7 means 3.5.
SendConditions thresholds(bool magOn, int magPosition, bool intensityOn, int intensityPosition) {
    SendConditions c;
    c.magnitudeOn = magOn;
    c.magnitudePosition = magPosition;
    c.intensityOn = intensityOn;
    c.intensityPosition = intensityPosition;
    return c;
}

TEST(CheckSendCondition, EachThresholdThatIsOnReadsItsOwnValue) {
    // A value equal to its threshold passes, as 5.0 does at position 10. Position 0 still needs a
    // readable number, so "-" and M7 fail even there.
    struct Case {
        ItemValues items;
        SendConditions conditions;
        bool expected;
        const char *why;
    } cases[] = {
        {eew("5.1", "1.8"), thresholds(false, 10, true, 4), false, "1.8 is below 2.0"},
        {eew("5.1", "1.8"), thresholds(false, 10, true, 3), true, "1.8 reaches 1.5"},
        {eew("5.1", "1.8"), thresholds(true, 10, false, 7), true, "5.1 reaches 5.0"},
        {eew("5.0", "1.8"), thresholds(true, 10, false, 7), true, "5.0 reaches 5.0"},
        {eew("4.9", "1.8"), thresholds(true, 10, false, 7), false, "4.9 is below 5.0"},
        {eew("4.9", "3.5"), thresholds(true, 10, true, 7), true, "either threshold will do"},
        {eew("9.0", "7"), thresholds(false, 0, false, 0), false, "both thresholds off"},
        {eew("0", "0"), thresholds(true, 0, false, 0), true, "position 0 lets all through"},
        {eew("9.0", "7.0"), thresholds(true, 18, true, 14), true, "the top positions"},
        {eew(" 5.1", "1.8"), thresholds(true, 10, false, 0), true, "blanks around a number"},
        // A value that does not read fails only its own threshold: a threshold
        // that is off never needs its value, and the other one still decides.
        {eew("7.4", ""), thresholds(true, 10, false, 7), true, "intensity off, M7.4 posts"},
        {eew("5.1", "-"), thresholds(true, 10, false, 7), true, "intensity off, '-' unneeded"},
        {eew("7.4", "-"), thresholds(true, 10, true, 7), true, "magnitude met, intensity unread"},
        {eew("4.9", "-"), thresholds(true, 10, true, 7), false,
         "magnitude short, intensity unread"},
        {eew("", "1.8"), thresholds(false, 10, true, 0), true, "magnitude off, 1.8 reaches 0.0"},
        {eew("", "3.5"), thresholds(true, 10, true, 7), true, "magnitude unread, 3.5 reaches 3.5"},
        {eew("", "3.0"), thresholds(true, 10, true, 7), false, "magnitude unread, 3.0 short"},
        {eew("-", "-"), thresholds(true, 0, true, 0), false, "nothing reads, nothing is met"},
        {eew("M7", "1.8"), thresholds(true, 0, false, 0), false, "the magnitude on does not read"},
        {eew("", "-"), thresholds(false, 0, false, 0), false, "both off still fails"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckSendCondition(c.items, c.conditions), c.expected) << c.why;
}

TEST(CheckSendCondition, WarningOnlyLooksAtTheWarningAlone) {
    // Both thresholds are on at position 0, which 9.0 and 7 would meet. The refusals below
    // therefore show that the thresholds are not consulted.
    SendConditions c = thresholds(true, 0, true, 0);
    c.warningOnly = true;
    EXPECT_TRUE(CheckSendCondition(eew("1.0", "-", "警報"), c));
    EXPECT_FALSE(CheckSendCondition(eew("9.0", "7", "-"), c));
    // The text must be exactly 警報; a trailing blank is enough to fail.
    EXPECT_FALSE(CheckSendCondition(eew("9.0", "7", "警報 "), c));
    EXPECT_FALSE(CheckSendCondition(ItemValues(), c));
}

} // namespace
