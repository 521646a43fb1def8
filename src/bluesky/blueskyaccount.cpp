#include "bluesky/blueskyaccount.h"

bool BlueskyAccount::connected() const {
    if (!ServiceBaseUrl(endpoint.host))
        return false;
    return !session.did.isEmpty() || (!handle.trimmed().isEmpty() && !appPassword.isEmpty());
}
