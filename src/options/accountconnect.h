#pragma once

#include "http/authstep.h"
#include "http/serviceendpoint.h"
#include "settings/destinationsettings.h"
#include "twitter/twitterconfig.h"

#include <functional>
#include <optional>

// What connecting an account asks of the user: a page opened in the
// browser, and a line of text (a code) or a confirmation; nothing when the
// user cancelled.
struct AccountUi {
    UrlOpener openUrl;
    std::function<std::optional<QString>(const QString &prompt)> askText;
};

// Each runs the service's authorization from the host (and, for Bluesky,
// the handle and app password) in the settings, and on success stores
// what it brought there. On failure the settings are left as they were.
// base: the shared connection settings (see EndpointFor).
AuthStep ConnectMastodon(MastodonSettings &settings, const ServiceEndpoint &base,
                         const AccountUi &ui);
// With a token pasted from the server's settings page, that token is
// checked instead of running MiAuth.
AuthStep ConnectMisskey(MisskeySettings &settings, const ServiceEndpoint &base, const AccountUi &ui,
                        const QString &pastedToken);
AuthStep ConnectBluesky(BlueskySettings &settings, const ServiceEndpoint &base);

// Forget the account's tokens (Mastodon's is revoked on the instance first,
// as far as it answers); the host and the handle stay for the next time.
void DisconnectMastodon(MastodonSettings &settings, const ServiceEndpoint &base);
void DisconnectMisskey(MisskeySettings &settings);
void DisconnectBluesky(BlueskySettings &settings);
