#pragma once

#include "compose/sendcondition.h"

// The two sets of send conditions, the user's own and Vorlane's, and which of
// them is in force. The condition page shows the set in force; edits made on
// the page reach the own set only while the own set is in force, so showing
// Vorlane's set never overwrites it.
class SendConditionSets {
public:
    // Both sets start as the stored own set.
    void load(const SendConditions &stored, bool useVorlane);

    bool vorlaneInForce() const { return FVorlanePopupCon; }
    const SendConditions &own() const { return m_own; }
    const VorlanePopupSet &vorlane() const { return m_vorlane; }
    void setVorlane(const VorlanePopupSet &set) { m_vorlane = set; }
    // The set the page shows.
    SendConditions inForce() const;

    // The user chose Vorlane's set while the page showed onPage. False when it
    // was in force already; otherwise the own set keeps what the page showed.
    bool chooseVorlane(const SendConditions &onPage);
    void chooseOwn();

    void editWarningOnly(bool on);
    void editMagnitudePosition(int position);
    void editIntensityPosition(int position);
    void editMagnitudeOn(bool on);
    void editIntensityOn(bool on);

private:
    bool FVorlanePopupCon = false;
    SendConditions m_own;
    VorlanePopupSet m_vorlane;
};

SendConditions ConditionsFromPopupSet(const VorlanePopupSet &set);
VorlanePopupSet PopupSetFromConditions(const SendConditions &conditions);

// "%1.1f" of half the position: 7 shows 3.5.
QString ThresholdText(int position);
