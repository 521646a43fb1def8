#pragma once

#include "bluesky/blueskyaccount.h"
#include "http/authstep.h"

// Connecting a Bluesky account: a login with the handle and an app password
// (made on the account's settings page), on the UI thread; the call waits in
// a nested event loop, so the window keeps painting.
class BlueskyAuthorization {
public:
    explicit BlueskyAuthorization(ServiceEndpoint endpoint);

    // Logs in; value "@handle" as the PDS names the account.
    AuthStep login(const QString &handle, const QString &appPassword);
    // The session of the last login that worked; empty before.
    BlueskySession session() const { return m_session; }

private:
    ServiceEndpoint m_endpoint;
    BlueskySession m_session;
};
