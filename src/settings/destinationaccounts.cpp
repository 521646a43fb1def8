/*
 * Copies stored settings into the account structures for Mastodon, Misskey and Bluesky, and
 * carries a Bluesky session back the other way. Each account's endpoint is the given base with
 * only the host exchanged, so everything else in the base is kept.
 */
#include "settings/destinationaccounts.h"

// An empty or blank host gives an empty host; it does not fall back to the one in base.
ServiceEndpoint EndpointFor(const ServiceEndpoint &base, const QString &host) {
    ServiceEndpoint endpoint = base;
    endpoint.host = host.trimmed();
    return endpoint;
}

MastodonAccount MastodonAccountFrom(const MastodonSettings &settings, const ServiceEndpoint &base) {
    MastodonAccount account;
    account.enabled = settings.enabled;
    account.endpoint = EndpointFor(base, settings.host);
    account.clientId = settings.clientId;
    account.clientSecret = settings.clientSecret;
    account.accessToken = settings.accessToken;
    account.visibility = settings.visibility;
    account.accountName = settings.accountName;
    return account;
}

MisskeyAccount MisskeyAccountFrom(const MisskeySettings &settings, const ServiceEndpoint &base) {
    MisskeyAccount account;
    account.enabled = settings.enabled;
    account.endpoint = EndpointFor(base, settings.host);
    account.accessToken = settings.accessToken;
    account.visibility = settings.visibility;
    account.accountName = settings.accountName;
    return account;
}

BlueskyAccount BlueskyAccountFrom(const BlueskySettings &settings, const ServiceEndpoint &base) {
    BlueskyAccount account;
    account.enabled = settings.enabled;
    account.endpoint = EndpointFor(base, settings.host);
    account.handle = settings.handle;
    account.appPassword = settings.appPassword;
    // The stored session goes along with the app password, and the one stored handle fills both
    // the account's and the session's.
    account.session.accessJwt = settings.accessJwt;
    account.session.refreshJwt = settings.refreshJwt;
    account.session.did = settings.did;
    account.session.handle = settings.handle;
    return account;
}

// Tokens and did are overwritten even by empty values, so storing an empty session clears them.
// The handle is kept when the session has none.
void StoreBlueskySession(BlueskySettings &settings, const BlueskySession &session) {
    settings.accessJwt = session.accessJwt;
    settings.refreshJwt = session.refreshJwt;
    settings.did = session.did;
    if (!session.handle.isEmpty())
        settings.handle = session.handle;
}
