/*
 * Keeps the user's own conditions and Vorlane's side by side, with one flag that says which of
 * them applies. Edits change the own set only while that flag is off, so it survives any time
 * spent on Vorlane's set.
 */
#include "options/sendconditionsets.h"

#include "common/numbers.h"

// The exact reverse of PopupSetFromConditions; a condition added to one must be added to the
// other, or it is lost on the way.
SendConditions ConditionsFromPopupSet(const TVorlanePopupSet &set) {
    SendConditions c;
    c.warningOnly = set.VorlaneKeiho;
    c.magnitudePosition = set.VorlaneMag;
    c.magnitudeOn = set.VorlaneMagEnabled;
    c.intensityPosition = set.VorlaneShindo;
    c.intensityOn = set.VorlaneShindoEnabled;
    return c;
}

TVorlanePopupSet PopupSetFromConditions(const SendConditions &c) {
    TVorlanePopupSet set;
    set.VorlaneKeiho = c.warningOnly;
    set.VorlaneMag = c.magnitudePosition;
    set.VorlaneMagEnabled = c.magnitudeOn;
    set.VorlaneShindo = c.intensityPosition;
    set.VorlaneShindoEnabled = c.intensityOn;
    return set;
}

// Dividing by 2.0 keeps the half step; whole-number division would turn 7 into 3.
QString ThresholdText(int position) {
    return FormatFixed(position / 2.0, 1);
}

// Vorlane's set starts as a copy, so until SetVorlane is called the stored conditions apply under
// either choice.
void TSendConditionSets::Load(const SendConditions &stored, bool useVorlane) {
    FSelf = stored;
    FVorlane = PopupSetFromConditions(stored);
    FVorlanePopupCon = useVorlane;
}

SendConditions TSendConditionSets::InForce() const {
    return FVorlanePopupCon ? ConditionsFromPopupSet(FVorlane) : FSelf;
}

// A repeated choice must leave FSelf alone: the page then shows Vorlane's values, and keeping them
// would overwrite the user's own.
bool TSendConditionSets::ChooseVorlane(const SendConditions &onPage) {
    if (FVorlanePopupCon)
        return false;
    FVorlanePopupCon = true;
    FSelf = onPage;
    return true;
}

void TSendConditionSets::ChooseOwn() {
    FVorlanePopupCon = false;
}

void TSendConditionSets::EditWarningOnly(bool on) {
    if (!FVorlanePopupCon)
        FSelf.warningOnly = on;
}

void TSendConditionSets::EditMagnitudePosition(int position) {
    if (!FVorlanePopupCon)
        FSelf.magnitudePosition = position;
}

void TSendConditionSets::EditIntensityPosition(int position) {
    if (!FVorlanePopupCon)
        FSelf.intensityPosition = position;
}

void TSendConditionSets::EditMagnitudeOn(bool on) {
    if (!FVorlanePopupCon)
        FSelf.magnitudeOn = on;
}

void TSendConditionSets::EditIntensityOn(bool on) {
    if (!FVorlanePopupCon)
        FSelf.intensityOn = on;
}
