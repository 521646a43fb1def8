#pragma once

#include "http/authstep.h"
#include "http/serviceendpoint.h"

// Connects a Misskey account, on the UI thread (the calls wait in a nested
// event loop, so the window keeps painting): through MiAuth, start() and,
// once the user has allowed Zentrel in the browser, finish(); or with a
// token made on the server's settings page, useToken().
class MisskeyAuthorization {
public:
    explicit MisskeyAuthorization(ServiceEndpoint endpoint);

    // A new MiAuth session; value: the page to open in the browser.
    AuthStep start();
    // Fetches the token of the session start() made; value: "@name". Fails
    // while the user has not allowed it yet; the session then stays.
    AuthStep finish();
    // Checks a pasted token with the server; value: "@name".
    AuthStep useToken(const QString &token);

    // The token the last successful step gave; empty before.
    QString accessToken() const { return m_accessToken; }

private:
    ServiceEndpoint m_endpoint;
    QString m_session;
    QString m_accessToken;
};
