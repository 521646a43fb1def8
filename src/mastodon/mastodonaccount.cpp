/*
 * Decides whether an account has both a usable host and a token.
 */
#include "mastodon/mastodonaccount.h"

bool MastodonAccount::connected() const {
    return ServiceBaseUrl(endpoint.host).has_value() && hasCredentials();
}
