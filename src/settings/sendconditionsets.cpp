/*
 * Keeps two sets of send conditions apart and converts between the form the page uses and the form
 * Vorlane uses. A flag picks the set in force, and load() fills both sets and the flag. The edit
 * methods test that flag first, so the order of switching and editing matters: while Vorlane's set
 * is in force, an edit sent before chooseOwn() is dropped.
 */
#include "settings/sendconditionsets.h"

#include "common/numbers.h"

SendConditions ConditionsFromPopupSet(const VorlanePopupSet &set) {
    SendConditions c;
    c.warningOnly = set.VorlaneKeiho;
    c.magnitudePosition = set.VorlaneMag;
    c.magnitudeOn = set.VorlaneMagEnabled;
    c.intensityPosition = set.VorlaneShindo;
    c.intensityOn = set.VorlaneShindoEnabled;
    return c;
}

VorlanePopupSet PopupSetFromConditions(const SendConditions &c) {
    VorlanePopupSet set;
    set.VorlaneKeiho = c.warningOnly;
    set.VorlaneMag = c.magnitudePosition;
    set.VorlaneMagEnabled = c.magnitudeOn;
    set.VorlaneShindo = c.intensityPosition;
    set.VorlaneShindoEnabled = c.intensityOn;
    return set;
}

QString ThresholdText(int position) {
    // Dividing by 2.0 keeps the half; integer division would turn 7 into 3.
    return FormatFixed(position / 2.0, 1);
}

void SendConditionSets::load(const SendConditions &stored, bool useVorlane) {
    m_own = stored;
    m_vorlane = PopupSetFromConditions(stored);
    FVorlanePopupCon = useVorlane;
}

SendConditions SendConditionSets::inForce() const {
    return FVorlanePopupCon ? ConditionsFromPopupSet(m_vorlane) : m_own;
}

bool SendConditionSets::chooseVorlane(const SendConditions &onPage) {
    // A repeated choice stops here, because onPage then holds Vorlane's values and would overwrite
    // the own set.
    if (FVorlanePopupCon)
        return false;
    FVorlanePopupCon = true;
    m_own = onPage;
    return true;
}

void SendConditionSets::chooseOwn() {
    // Nothing is copied back: the edit methods left m_own alone while the flag was set.
    FVorlanePopupCon = false;
}

void SendConditionSets::editWarningOnly(bool on) {
    if (!FVorlanePopupCon)
        m_own.warningOnly = on;
}

void SendConditionSets::editMagnitudePosition(int position) {
    if (!FVorlanePopupCon)
        m_own.magnitudePosition = position;
}

void SendConditionSets::editIntensityPosition(int position) {
    if (!FVorlanePopupCon)
        m_own.intensityPosition = position;
}

void SendConditionSets::editMagnitudeOn(bool on) {
    if (!FVorlanePopupCon)
        m_own.magnitudeOn = on;
}

void SendConditionSets::editIntensityOn(bool on) {
    if (!FVorlanePopupCon)
        m_own.intensityOn = on;
}
