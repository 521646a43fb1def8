#pragma once

#include "http/serviceendpoint.h"

#include <QString>

// One Mastodon account as the settings hold it.
struct MastodonAccount {
    bool enabled = false;     // the "on" box
    ServiceEndpoint endpoint; // endpoint.host: the instance
    QString clientId;         // the application registered on the instance
    QString clientSecret;
    QString accessToken;
    QString visibility = QStringLiteral("public"); // public, unlisted, private or direct
    QString accountName;                           // "@name", as the authorization gave it

    // Whether it has what posting needs: a usable host and a token.
    bool connected() const;
    // Whether it holds a token, whatever the host setting.
    bool hasCredentials() const { return !accessToken.isEmpty(); }
};
