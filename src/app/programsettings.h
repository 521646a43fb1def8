#pragma once

#include <QString>

// The application's own credentials and the unlock password of the token
// boxes: build settings, each replaced by its environment variable when set
// (ZENTREL_CONSUMER_KEY, ZENTREL_CONSUMER_SECRET, ZENTREL_UNLOCK_PASSWORD).
// The consumer secret stays enciphered here; the options window deciphers it.
struct ProgramSettings {
    QString consumerKey;
    QString consumerSecretEnciphered;
    QString unlockPassword;

    static ProgramSettings FromBuildAndEnvironment();
};
