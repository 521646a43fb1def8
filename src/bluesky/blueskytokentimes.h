#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// When a PDS issued an access token and when it runs out (the JWT's "iat"
// and "exp", seconds since the epoch). Read without checking the signature:
// the PDS stays the judge of its tokens; these times only tell Zentrel when
// to renew one before a post needs it.
struct BlueskyTokenTimes {
    qint64 issuedAt = 0;
    qint64 expiresAt = 0;

    qint64 lifeSeconds() const { return expiresAt - issuedAt; }
};

// The times of a JWT with a payload of whole "iat" and "exp" seconds, exp
// after iat; empty for anything else (an opaque token, a broken one).
std::optional<BlueskyTokenTimes> ReadBlueskyTokenTimes(const QString &jwt);
