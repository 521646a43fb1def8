#pragma once

#include "compose/itemvalues.h"

// The send conditions in force, as the condition controls hold them. The
// thresholds are stepper positions in half steps: the threshold is position / 2.
struct SendConditions {
    bool warningOnly = false;   // RadioButton9 "警報の発令時のみ"
    int magnitudePosition = 10; // UpDown2, 0..18
    bool magnitudeOn = false;   // CheckBox13 "マグニチュード"
    int intensityPosition = 7;  // UpDown3, 0..14
    bool intensityOn = true;    // CheckBox14 "現在地予想震度"

    friend bool operator==(const SendConditions &, const SendConditions &) = default;
};

// Vorlane's set of send conditions, as its popup message delivers them and
// the options window holds them. Thresholds are stepper positions: half of
// the value is the magnitude or intensity.
struct VorlanePopupSet {
    bool VorlaneKeiho = false;
    bool VorlaneMagEnabled = false;
    bool VorlaneShindoEnabled = false;
    int VorlaneMag = 0;
    int VorlaneShindo = 0;

    friend bool operator==(const VorlanePopupSet &, const VorlanePopupSet &) = default;
};

// Whether an EEW record with these item values may be tweeted. In threshold
// mode either threshold that is on and reached lets the record through. A
// threshold that is off never looks at its value; one that is on is not met
// when its value does not read, and the other threshold still decides.
bool CheckSendCondition(const ItemValues &items, const SendConditions &conditions);
