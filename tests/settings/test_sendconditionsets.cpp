// The own set and Vorlane's set of send conditions, and the choice between them.
#include "settings/sendconditionsets.h"

#include <gtest/gtest.h>

namespace {

// The five edits in the second test and onPage in the third differ from this in every field, so a
// single field that is lost or wrongly kept breaks the comparison.
const SendConditions Stored{false, 10, false, 7, true};

TEST(SendConditionSetsTest, BothSetsStartAsTheStoredOwnSet) {
    SendConditionSets sets;
    sets.load(Stored, true);
    EXPECT_TRUE(sets.vorlaneInForce());
    EXPECT_TRUE(sets.own() == Stored);
    EXPECT_TRUE(ConditionsFromPopupSet(sets.vorlane()) == Stored);
    EXPECT_TRUE(sets.inForce() == Stored);
}

TEST(SendConditionSetsTest, EditsReachTheOwnSetOnlyWhileItIsInForce) {
    SendConditionSets sets;
    sets.load(Stored, true);
    // With Vorlane's set in force, each of the five edits has to be dropped.
    sets.editMagnitudePosition(3);
    sets.editWarningOnly(true);
    sets.editMagnitudeOn(true);
    sets.editIntensityOn(false);
    sets.editIntensityPosition(1);
    EXPECT_TRUE(sets.own() == Stored);

    // Nothing is loaded again, so the own set still equals Stored here and the five edits below
    // account for the whole expected value.
    sets.chooseOwn();
    sets.editMagnitudePosition(12);
    sets.editWarningOnly(true);
    sets.editMagnitudeOn(true);
    sets.editIntensityOn(false);
    sets.editIntensityPosition(2);
    EXPECT_TRUE(sets.own() == (SendConditions{true, 12, true, 2, false}));
    EXPECT_TRUE(sets.inForce() == sets.own());
}

TEST(SendConditionSetsTest, ChoosingVorlanesSetKeepsWhatThePageShowedAsTheOwnSet) {
    SendConditionSets sets;
    sets.load(Stored, false);
    const SendConditions onPage{true, 4, true, 9, false};
    EXPECT_TRUE(sets.chooseVorlane(onPage));
    EXPECT_TRUE(sets.own() == onPage);
    EXPECT_TRUE(sets.inForce() == Stored); // Vorlane's set, still the loaded copy

    // Already in force: nothing is saved again.
    EXPECT_FALSE(sets.chooseVorlane(SendConditions{}));
    // The refused call passed default conditions, which must not replace the own set.
    EXPECT_TRUE(sets.own() == onPage);
}

TEST(SendConditionSetsTest, VorlanesConditionsChangeOnlyVorlanesSet) {
    SendConditionSets sets;
    sets.load(Stored, false);
    VorlanePopupSet fromVorlane = sets.vorlane();
    fromVorlane.VorlaneMag = 9;
    fromVorlane.VorlaneKeiho = true;
    sets.setVorlane(fromVorlane);
    EXPECT_TRUE(sets.inForce() == Stored);
    // The own set is still in force here, so it is handed back to itself as the page's values;
    // that is why its magnitude stays 10 while Vorlane's becomes 9.
    sets.chooseVorlane(sets.inForce());
    EXPECT_EQ(sets.inForce().magnitudePosition, 9);
    EXPECT_TRUE(sets.inForce().warningOnly);
    EXPECT_EQ(sets.own().magnitudePosition, 10);
}

TEST(SendConditionSetsTest, ThresholdsShowHalfThePositionWithOneDecimal) {
    EXPECT_EQ(ThresholdText(0), QStringLiteral("0.0"));
    // An odd position gives the half step: 7 / 2 = 3.5.
    EXPECT_EQ(ThresholdText(7), QStringLiteral("3.5"));
    EXPECT_EQ(ThresholdText(10), QStringLiteral("5.0"));
    EXPECT_EQ(ThresholdText(18), QStringLiteral("9.0"));
}

} // namespace
