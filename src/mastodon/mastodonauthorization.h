#pragma once

#include "http/authstep.h"
#include "mastodon/mastodonaccount.h"

// Connects a Mastodon account: registers Zentrel as an application on the
// instance, gives the page where the user approves it, and turns the code
// that page shows into an access token. Runs on the UI thread; each step
// waits for its answer in a nested event loop, so the window keeps painting.
class MastodonAuthorization {
public:
    // What Zentrel asks to do: post statuses with pictures, read the
    // account to show whose it is, and read its statuses to see whether one
    // whose answer was lost was made.
    static const QString Scopes;
    static const QString RedirectUri; // the page shows the code instead of redirecting

    explicit MastodonAuthorization(ServiceEndpoint endpoint);

    // Registers the application (POST /api/v1/apps); value: the authorize
    // URL to open in the browser.
    AuthStep start();
    // Exchanges the pasted code for a token (POST /oauth/token) and asks
    // whose it is; value: "@name". On a failure no token is kept.
    AuthStep finish(const QString &code);
    // Revokes account's token on its instance (POST /oauth/revoke).
    AuthStep revoke(const MastodonAccount &account);

    QString clientId() const { return m_clientId; }
    QString clientSecret() const { return m_clientSecret; }
    QString accessToken() const { return m_accessToken; }

private:
    AuthStep verify();

    const ServiceEndpoint m_endpoint;
    QString m_clientId;
    QString m_clientSecret;
    QString m_accessToken;
};
