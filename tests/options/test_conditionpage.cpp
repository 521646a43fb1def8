// The page "送信条件": the own set, Vorlane's set and the choice between them.
#include "optionswindowfixture.h"

#include "options/updown.h"
#include "support/controlnames.h"

#include <QToolButton>

namespace {

// Works the page through its arrow buttons and reads back both the stepper's position and the text
// beside it. The tests expect a text of half the position: 12 shows as 6.0 and 9 as 4.5.
class ConditionPageTest : public OptionsWindowFixture {
protected:
    void step(const char *updown, const char *arrow, int times = 1) {
        auto *button = find<UpDown>(updown)->findChild<QToolButton *>(QString::fromLatin1(arrow));
        for (int i = 0; i < times; ++i)
            button->click();
    }
    int position(const char *updown) { return find<UpDown>(updown)->position(); }
    // Unequal means one is checked and the other is not; both on or both off gives false.
    bool exactlyOneMode() { return checked(Control::WarningOnly) != checked(Control::Thresholds); }
    // The extra text lands inside [MainForm], so it has to be key=value lines ending in a line
    // break. Without this file the other set is in force, as a later test asserts.
    void createWithOwnSet(const QByteArray &more = {}) {
        writeSettings("[MainForm]\nUseVorlaneCondition=0\n" + more);
        create();
    }
};

TEST_F(ConditionPageTest, StepsOnTheOwnSetAreStoredAndShownAtTheNextStart) {
    createWithOwnSet();
    EXPECT_TRUE(checked(Control::OwnSet));
    EXPECT_TRUE(enabled(Control::ConditionsGroup));
    // Starts from 10 (5.0), so two clicks give 12, shown as 6.0.
    step(Control::MagnitudeStepper, Control::StepperUp, 2);
    EXPECT_EQ(text(Control::MagnitudeValue), QStringLiteral("6.0"));
    restart();
    // The line breaks on both sides make this a match of the whole line: ConMagValue=120 would not
    // pass.
    EXPECT_TRUE(settingsText().contains(QStringLiteral("\nConMagValue=12\n")));
    EXPECT_EQ(text(Control::MagnitudeValue), QStringLiteral("6.0"));
    EXPECT_EQ(position(Control::MagnitudeStepper), 12);
}

TEST_F(ConditionPageTest, TheBoxesForLaterReportsAreStoredAndShownAtTheNextStart) {
    create();
    EXPECT_FALSE(checked(Control::OnlyChanges));
    EXPECT_FALSE(checked(Control::Thread));
    click(Control::OnlyChanges);
    click(Control::Thread);
    restart();
    EXPECT_TRUE(settingsText().contains(QStringLiteral("[Posting]\nOnlyChanges=1\nThread=1\n")))
        << settingsText().toStdString();
    EXPECT_TRUE(checked(Control::OnlyChanges));
    EXPECT_TRUE(checked(Control::Thread));
    click(Control::OnlyChanges);
    restart();
    // Switching off has to be written as 0, and must leave Thread as it was.
    EXPECT_TRUE(settingsText().contains(QStringLiteral("\nOnlyChanges=0\n")));
    EXPECT_FALSE(checked(Control::OnlyChanges));
    EXPECT_TRUE(checked(Control::Thread));
}

TEST_F(ConditionPageTest, WarningOnlyIsStoredAndSurvivesSwitchingSets) {
    createWithOwnSet();
    click(Control::WarningOnly);
    click(Control::VorlaneSet);
    EXPECT_TRUE(checked(Control::Thresholds)); // Vorlane's copy of the stored set
    click(Control::OwnSet);
    EXPECT_TRUE(checked(Control::WarningOnly));
    EXPECT_TRUE(exactlyOneMode());
    destroy();
    EXPECT_TRUE(settingsText().contains(QStringLiteral("\nSendOnlyOnKeiho=1\n")));
    EXPECT_TRUE(settingsText().contains(QStringLiteral("\nUseVorlaneCondition=0\n")));
}

TEST_F(ConditionPageTest, TheOwnSetIsStoredWhileVorlanesSetIsInForce) {
    create();
    VorlanePopupSet vorlane = settings().vorlanePopupSet();
    vorlane.VorlaneMag = 3;
    settings().setVorlanePopupSet(vorlane);
    // Stops here if the own set is in force, since the test would then show nothing about the
    // hidden one.
    ASSERT_TRUE(settings().settings().options.useVorlaneCondition);
    form->SetVorlanePopupCondition();
    EXPECT_EQ(text(Control::MagnitudeValue), QStringLiteral("1.5"));
    destroy();
    // The page shows 3 (1.5) from the other set, yet the file must hold the own set's 10.
    EXPECT_TRUE(settingsText().contains(QStringLiteral("\nConMagValue=10\n")));
    EXPECT_TRUE(settingsText().contains(QStringLiteral("\nUseVorlaneCondition=1\n")));
}

TEST_F(ConditionPageTest, SwitchingBetweenSetsSelectsExactlyOneMode) {
    createWithOwnSet();
    VorlanePopupSet vorlane = settings().vorlanePopupSet();
    vorlane.VorlaneKeiho = true;
    settings().setVorlanePopupSet(vorlane);
    // The sets differ in mode, so each click has to move the choice. The second round starts from
    // what the first left behind.
    for (int round = 0; round < 2; ++round) {
        click(Control::VorlaneSet);
        EXPECT_TRUE(checked(Control::WarningOnly));
        EXPECT_TRUE(exactlyOneMode());
        click(Control::OwnSet);
        EXPECT_TRUE(checked(Control::Thresholds));
        EXPECT_TRUE(exactlyOneMode());
    }
}

TEST_F(ConditionPageTest, VorlanesConditionsWaitUntilTheirSetIsChosen) {
    createWithOwnSet();
    VorlanePopupSet vorlane = settings().vorlanePopupSet();
    vorlane.VorlaneMag = 9;
    settings().setVorlanePopupSet(vorlane);
    // The changed set is not in force yet, so the page must go on showing the own 10 (5.0).
    EXPECT_FALSE(settings().settings().options.useVorlaneCondition);
    EXPECT_EQ(text(Control::MagnitudeValue), QStringLiteral("5.0"));

    click(Control::VorlaneSet);
    EXPECT_EQ(text(Control::MagnitudeValue), QStringLiteral("4.5"));
    EXPECT_FALSE(enabled(Control::ConditionsGroup));
    EXPECT_FALSE(enabled(Control::MagnitudeOn));
    EXPECT_TRUE(enabled(Control::ConditionsOn));
    click(Control::OwnSet);
    EXPECT_EQ(text(Control::MagnitudeValue), QStringLiteral("5.0"));
}

TEST_F(ConditionPageTest, SteppersStayInTheirRanges) {
    createWithOwnSet("ConMagValue=17\nConShindoValue=1\n");
    // From 17 the first click reaches the top, 18, and the other two change nothing; below, 1 goes
    // to 0 and stays there.
    step(Control::MagnitudeStepper, Control::StepperUp, 3);
    EXPECT_EQ(position(Control::MagnitudeStepper), 18);
    EXPECT_EQ(text(Control::MagnitudeValue), QStringLiteral("9.0"));
    step(Control::IntensityStepper, Control::StepperDown, 3);
    EXPECT_EQ(position(Control::IntensityStepper), 0);
    EXPECT_EQ(text(Control::IntensityValue), QStringLiteral("0.0"));
}

TEST_F(ConditionPageTest, AStoredPositionOutOfRangeIsShownAsTheStepperHoldsIt) {
    // 40 is held as 18 and -2 as 0, the ends of the ranges.
    createWithOwnSet("ConMagValue=40\nConShindoValue=-2\n");
    EXPECT_EQ(position(Control::MagnitudeStepper), 18);
    EXPECT_EQ(text(Control::MagnitudeValue), QStringLiteral("9.0"));
    EXPECT_EQ(position(Control::IntensityStepper), 0);
    EXPECT_EQ(text(Control::IntensityValue), QStringLiteral("0.0"));
}

TEST_F(ConditionPageTest, ThresholdSwitchesEnterTheOwnSetAtOnce) {
    createWithOwnSet();
    // One click on each switch: the expected 1 and 0 mean that they start off and on.
    click(Control::MagnitudeOn);
    click(Control::IntensityOn);
    destroy();
    EXPECT_TRUE(settingsText().contains(QStringLiteral("\nMagEnabled=1\n")));
    EXPECT_TRUE(settingsText().contains(QStringLiteral("\nShindoEnabled=0\n")));
}

TEST_F(ConditionPageTest, ChoosingVorlanesSetKeepsTheOwnSetAsThePageShowedIt) {
    createWithOwnSet();
    // Two steps take the intensity from 3.5 to 4.5. Coming back to 3.5 would mean the steps were
    // lost when the set changed.
    step(Control::IntensityStepper, Control::StepperUp, 2);
    click(Control::VorlaneSet);
    EXPECT_EQ(text(Control::IntensityValue), QStringLiteral("3.5"));
    click(Control::OwnSet);
    EXPECT_EQ(text(Control::IntensityValue), QStringLiteral("4.5"));
}

} // namespace
