// The page "送信条件": the own set, Vorlane's set and the choice between them.
#include "optionswindowfixture.h"

#include "options/updown.h"

#include <QToolButton>

namespace {

class ConditionPageTest : public OptionsWindowFixture {
protected:
    void step(const char *updown, const char *arrow, int times = 1) {
        auto *button = find<TUpDown>(updown)->findChild<QToolButton *>(QString::fromLatin1(arrow));
        for (int i = 0; i < times; ++i)
            button->click();
    }
    int position(const char *updown) { return find<TUpDown>(updown)->Position(); }
    bool exactlyOneMode() { return checked("RadioButton9") != checked("RadioButton10"); }
    void createWithOwnSet(const QByteArray &more = {}) {
        writeSettings("[MainForm]\nUseVorlaneCondition=0\n" + more);
        create();
    }
};

TEST_F(ConditionPageTest, StepsOnTheOwnSetAreStoredAndShownAtTheNextStart) {
    createWithOwnSet();
    EXPECT_TRUE(checked("RadioButton11"));
    EXPECT_TRUE(enabled("GroupBox14"));
    step("UpDown2", "Up", 2);
    EXPECT_EQ(text("Edit8"), QStringLiteral("6.0"));
    restart();
    EXPECT_TRUE(settingsText().contains(QStringLiteral("\nConMagValue=12\n")));
    EXPECT_EQ(text("Edit8"), QStringLiteral("6.0"));
    EXPECT_EQ(position("UpDown2"), 12);
}

TEST_F(ConditionPageTest, WarningOnlyIsStoredAndSurvivesSwitchingSets) {
    createWithOwnSet();
    click("RadioButton9");
    click("RadioButton12");
    EXPECT_TRUE(checked("RadioButton10")); // Vorlane's copy of the stored set
    click("RadioButton11");
    EXPECT_TRUE(checked("RadioButton9"));
    EXPECT_TRUE(exactlyOneMode());
    destroy();
    EXPECT_TRUE(settingsText().contains(QStringLiteral("\nSendOnlyOnKeiho=1\n")));
    EXPECT_TRUE(settingsText().contains(QStringLiteral("\nUseVorlaneCondition=0\n")));
}

TEST_F(ConditionPageTest, TheOwnSetIsStoredWhileVorlanesSetIsInForce) {
    create();
    TVorlanePopupSet vorlane = form->VorlanePopupSet();
    vorlane.VorlaneMag = 3;
    form->SetVorlanePopupSet(vorlane);
    ASSERT_TRUE(form->VorlanePopupSelected());
    form->SetVorlanePopupCondition();
    EXPECT_EQ(text("Edit8"), QStringLiteral("1.5"));
    destroy();
    EXPECT_TRUE(settingsText().contains(QStringLiteral("\nConMagValue=10\n")));
    EXPECT_TRUE(settingsText().contains(QStringLiteral("\nUseVorlaneCondition=1\n")));
}

TEST_F(ConditionPageTest, SwitchingBetweenSetsSelectsExactlyOneMode) {
    createWithOwnSet();
    TVorlanePopupSet vorlane = form->VorlanePopupSet();
    vorlane.VorlaneKeiho = true;
    form->SetVorlanePopupSet(vorlane);
    for (int round = 0; round < 2; ++round) {
        click("RadioButton12");
        EXPECT_TRUE(checked("RadioButton9"));
        EXPECT_TRUE(exactlyOneMode());
        click("RadioButton11");
        EXPECT_TRUE(checked("RadioButton10"));
        EXPECT_TRUE(exactlyOneMode());
    }
}

TEST_F(ConditionPageTest, VorlanesConditionsWaitUntilTheirSetIsChosen) {
    createWithOwnSet();
    TVorlanePopupSet vorlane = form->VorlanePopupSet();
    vorlane.VorlaneMag = 9;
    form->SetVorlanePopupSet(vorlane);
    EXPECT_FALSE(form->VorlanePopupSelected());
    EXPECT_EQ(text("Edit8"), QStringLiteral("5.0"));

    click("RadioButton12");
    EXPECT_EQ(text("Edit8"), QStringLiteral("4.5"));
    EXPECT_FALSE(enabled("GroupBox14"));
    EXPECT_FALSE(enabled("CheckBox13"));
    EXPECT_TRUE(enabled("CheckBox6"));
    click("RadioButton11");
    EXPECT_EQ(text("Edit8"), QStringLiteral("5.0"));
}

TEST_F(ConditionPageTest, SteppersStayInTheirRanges) {
    createWithOwnSet("ConMagValue=17\nConShindoValue=1\n");
    step("UpDown2", "Up", 3);
    EXPECT_EQ(position("UpDown2"), 18);
    EXPECT_EQ(text("Edit8"), QStringLiteral("9.0"));
    step("UpDown3", "Down", 3);
    EXPECT_EQ(position("UpDown3"), 0);
    EXPECT_EQ(text("Edit7"), QStringLiteral("0.0"));
}

TEST_F(ConditionPageTest, AStoredPositionOutOfRangeIsShownAsTheStepperHoldsIt) {
    createWithOwnSet("ConMagValue=40\nConShindoValue=-2\n");
    EXPECT_EQ(position("UpDown2"), 18);
    EXPECT_EQ(text("Edit8"), QStringLiteral("9.0"));
    EXPECT_EQ(position("UpDown3"), 0);
    EXPECT_EQ(text("Edit7"), QStringLiteral("0.0"));
}

TEST_F(ConditionPageTest, ThresholdSwitchesEnterTheOwnSetAtOnce) {
    createWithOwnSet();
    click("CheckBox13");
    click("CheckBox14");
    destroy();
    EXPECT_TRUE(settingsText().contains(QStringLiteral("\nMagEnabled=1\n")));
    EXPECT_TRUE(settingsText().contains(QStringLiteral("\nShindoEnabled=0\n")));
}

TEST_F(ConditionPageTest, ChoosingVorlanesSetKeepsTheOwnSetAsThePageShowedIt) {
    createWithOwnSet();
    step("UpDown3", "Up", 2);
    click("RadioButton12");
    EXPECT_EQ(text("Edit7"), QStringLiteral("3.5"));
    click("RadioButton11");
    EXPECT_EQ(text("Edit7"), QStringLiteral("4.5"));
}

} // namespace
