#pragma once

#include "bluesky/blueskyaccount.h"

// What a login or a refresh answered: the session when it worked.
struct BlueskySessionAnswer {
    HttpResult result;
    BlueskySession session;
    QString failure; // empty when it worked

    bool ok() const { return failure.isEmpty(); }
};

// A login's or a refresh's answer: the session, when the PDS gave one whose
// DID, handle and tokens are valid (see SessionProblem); else why not.
BlueskySessionAnswer ReadBlueskySession(const HttpResult &result);

// com.atproto.server.createSession with a handle (a leading "@" and spaces
// ignored), a DID or an e-mail address, and an app password.
BlueskySessionAnswer CreateBlueskySession(const ServiceEndpoint &endpoint,
                                          const QString &identifier, const QString &appPassword,
                                          AccessLog *log);

// com.atproto.server.refreshSession: new tokens for the same account.
BlueskySessionAnswer RefreshBlueskySession(const ServiceEndpoint &endpoint,
                                           const BlueskySession &session, AccessLog *log);
