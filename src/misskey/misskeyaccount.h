#pragma once

#include "http/serviceendpoint.h"

#include <QString>

// One Misskey account as the settings hold it.
struct MisskeyAccount {
    bool enabled = false;     // the "on" box
    ServiceEndpoint endpoint; // endpoint.host: the server the account lives on
    QString accessToken;      // from MiAuth or pasted from the server's settings page
    QString visibility = QStringLiteral("public"); // public, home or followers
    QString accountName;                           // "@name", as connecting found it

    // Whether it has what posting needs: a usable host and a token.
    bool connected() const;
    // Whether it holds a token, whatever the host setting.
    bool hasCredentials() const { return !accessToken.isEmpty(); }
};
