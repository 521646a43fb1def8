/*
 * Builds the expected settings text from fixed keys and the program's own default templates, so a
 * changed template carries over, while a new key or a changed order has to be entered here by
 * hand.
 */
#pragma once

#include "compose/defaults.h"

#include <QString>

// "Zentrel.ini" as the first orderly exit writes it: every key at its default.
inline QString NewSettingsFile() {
    return QStringLiteral("[MainForm]\nLeft=200\nTop=200\nAccessToken=\nAccessTokenSecret=\n"
                          "ConEnabled=0\nSendOnlyOnKeiho=0\nConMagValue=10\nConShindoValue=7\n"
                          "UseVorlaneCondition=1\nMagEnabled=0\nShindoEnabled=1\n\n"
                          "[Contents]\nEEWEnabled=1\nBody=") +
           DefaultEEWTemplateStored() + QStringLiteral("\nGoogleMapsURL=") +
           DefaultGoogleMapsURL() + QStringLiteral("\nKMMEnabled=0\nKMMBody=") +
           DefaultKMMTemplateStored() + QStringLiteral("\n\n");
}
