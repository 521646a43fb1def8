#pragma once

#include "compose/sendcondition.h"
#include "link/vorlanelink.h"

// The two sets of send conditions, the user's own and Vorlane's, and which of
// them is in force. The condition page shows the set in force; edits made on
// the page reach the own set only while the own set is in force, so showing
// Vorlane's set never overwrites it.
class TSendConditionSets {
public:
    // Both sets start as the stored own set.
    void Load(const SendConditions &stored, bool useVorlane);

    bool VorlaneInForce() const { return FVorlanePopupCon; }
    const SendConditions &Own() const { return FSelf; }
    const TVorlanePopupSet &Vorlane() const { return FVorlane; }
    void SetVorlane(const TVorlanePopupSet &set) { FVorlane = set; }
    // The set the page shows.
    SendConditions InForce() const;

    // The user chose Vorlane's set while the page showed onPage. False when it
    // was in force already; otherwise the own set keeps what the page showed.
    bool ChooseVorlane(const SendConditions &onPage);
    void ChooseOwn();

    void EditWarningOnly(bool on);
    void EditMagnitudePosition(int position);
    void EditIntensityPosition(int position);
    void EditMagnitudeOn(bool on);
    void EditIntensityOn(bool on);

private:
    bool FVorlanePopupCon = false;
    SendConditions FSelf;
    TVorlanePopupSet FVorlane;
};

SendConditions ConditionsFromPopupSet(const TVorlanePopupSet &set);
TVorlanePopupSet PopupSetFromConditions(const SendConditions &conditions);

// "%1.1f" of half the position: 7 shows 3.5.
QString ThresholdText(int position);
