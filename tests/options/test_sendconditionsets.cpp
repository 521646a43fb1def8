// The own set and Vorlane's set of send conditions, and the choice between them.
#include "options/sendconditionsets.h"

#include <gtest/gtest.h>

namespace {

// Compares field by field, so a field added to SendConditions must be added here too, or these
// tests would not notice a difference in it.
bool operator==(const SendConditions &a, const SendConditions &b) {
    return a.warningOnly == b.warningOnly && a.magnitudePosition == b.magnitudePosition &&
           a.magnitudeOn == b.magnitudeOn && a.intensityPosition == b.intensityPosition &&
           a.intensityOn == b.intensityOn;
}

// The braces fill warningOnly, magnitudePosition, magnitudeOn, intensityPosition and intensityOn,
// in that order.
const SendConditions Stored{false, 10, false, 7, true};

TEST(SendConditionSetsTest, BothSetsStartAsTheStoredOwnSet) {
    TSendConditionSets sets;
    // The second argument puts Vorlane's set in force; both sets get the same conditions whichever
    // one is chosen.
    sets.Load(Stored, true);
    EXPECT_TRUE(sets.VorlaneInForce());
    EXPECT_TRUE(sets.Own() == Stored);
    EXPECT_TRUE(ConditionsFromPopupSet(sets.Vorlane()) == Stored);
    EXPECT_TRUE(sets.InForce() == Stored);
}

TEST(SendConditionSetsTest, EditsReachTheOwnSetOnlyWhileItIsInForce) {
    TSendConditionSets sets;
    sets.Load(Stored, true);
    sets.EditMagnitudePosition(3);
    sets.EditWarningOnly(true);
    sets.EditMagnitudeOn(true);
    sets.EditIntensityOn(false);
    sets.EditIntensityPosition(1);
    // Each edit above differs from Stored, so one that leaked into the own set would show here.
    EXPECT_TRUE(sets.Own() == Stored);

    sets.ChooseOwn();
    sets.EditMagnitudePosition(12);
    sets.EditWarningOnly(true);
    sets.EditMagnitudeOn(true);
    sets.EditIntensityOn(false);
    sets.EditIntensityPosition(2);
    EXPECT_TRUE(sets.Own() == (SendConditions{true, 12, true, 2, false}));
    EXPECT_TRUE(sets.InForce() == sets.Own());
}

TEST(SendConditionSetsTest, ChoosingVorlanesSetKeepsWhatThePageShowedAsTheOwnSet) {
    TSendConditionSets sets;
    sets.Load(Stored, false);
    const SendConditions onPage{true, 4, true, 9, false};
    // The result is true because the set in force changes. The own set is in force until this
    // call, so the page's values replace the loaded ones in it.
    EXPECT_TRUE(sets.ChooseVorlane(onPage));
    EXPECT_TRUE(sets.Own() == onPage);
    EXPECT_TRUE(sets.InForce() == Stored); // Vorlane's set, still the loaded copy

    // Already in force: nothing is saved again.
    EXPECT_FALSE(sets.ChooseVorlane(SendConditions{}));
    // The refused second call passed default conditions, which must not overwrite the own set.
    EXPECT_TRUE(sets.Own() == onPage);
}

TEST(SendConditionSetsTest, VorlanesConditionsChangeOnlyVorlanesSet) {
    TSendConditionSets sets;
    sets.Load(Stored, false);
    TVorlanePopupSet fromVorlane = sets.Vorlane();
    fromVorlane.VorlaneMag = 9;
    fromVorlane.VorlaneKeiho = true;
    sets.SetVorlane(fromVorlane);
    EXPECT_TRUE(sets.InForce() == Stored);
    // Passing the conditions in force as the page's values leaves the own set as it was, at
    // position 10.
    sets.ChooseVorlane(sets.InForce());
    EXPECT_EQ(sets.InForce().magnitudePosition, 9);
    EXPECT_TRUE(sets.InForce().warningOnly);
    EXPECT_EQ(sets.Own().magnitudePosition, 10);
}

TEST(SendConditionSetsTest, ThresholdsShowHalfThePositionWithOneDecimal) {
    EXPECT_EQ(ThresholdText(0), QStringLiteral("0.0"));
    // Position 7 gives 7 / 2 = 3.5.
    EXPECT_EQ(ThresholdText(7), QStringLiteral("3.5"));
    EXPECT_EQ(ThresholdText(10), QStringLiteral("5.0"));
    EXPECT_EQ(ThresholdText(18), QStringLiteral("9.0"));
}

} // namespace
