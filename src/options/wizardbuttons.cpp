/*
 * Maps the client's authorization step to the buttons to enable, starting with all of them off; a
 * failure matters only in the two middle steps.
 */
#include "options/wizardbuttons.h"

WizardButtons WizardButtonsFor(TOAuthStep step, bool lastStepFailed) {
    WizardButtons b;
    switch (step) {
    case osStart:
        b.step1 = true;
        break;
    case osRequestTokenReceived:
        b.step1 = lastStepFailed;
        b.step2 = true;
        break;
    case osRequestVerifier:
        b.step1 = lastStepFailed;
        b.step3 = true;
        break;
    case osAuthorized:
        b.post = true;
        break;
    }
    return b;
}
