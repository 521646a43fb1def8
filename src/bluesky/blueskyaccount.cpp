/*
 * Judges an account usable by its host plus a stored did or login data.
 */
#include "bluesky/blueskyaccount.h"

bool BlueskyAccount::connected() const {
    return ServiceBaseUrl(endpoint.host).has_value() && hasCredentials();
}

bool BlueskyAccount::hasCredentials() const {
    return !session.did.isEmpty() || (!handle.trimmed().isEmpty() && !appPassword.isEmpty());
}
