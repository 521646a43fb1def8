#pragma once

#include "twitter/twitterbot.h"

// Which buttons of the authorization wizard are usable: step 1 ("Button9"),
// step 2 ("Button10"), step 3 ("Button11") and the manual post ("Button3").
struct WizardButtons {
    bool step1 = false;
    bool step2 = false;
    bool step3 = false;
    bool post = false;

    friend bool operator==(const WizardButtons &, const WizardButtons &) = default;
};

// The buttons for the client's step. After a failed step 2 or 3 that step can
// be repeated (a mistyped PIN needs no restart) and step 1 is offered again,
// since a request token that went stale cannot be fixed otherwise.
WizardButtons WizardButtonsFor(TOAuthStep step, bool lastStepFailed);
