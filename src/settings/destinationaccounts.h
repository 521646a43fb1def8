#pragma once

#include "bluesky/blueskyaccount.h"
#include "http/serviceendpoint.h"
#include "mastodon/mastodonaccount.h"
#include "misskey/misskeyaccount.h"
#include "settings/destinationsettings.h"

// The accounts the destinations post with, made from the stored settings
// and what every service's connection shares (trusted certificates,
// time-outs, the access log, the user agent: base, its host unused).
ServiceEndpoint EndpointFor(const ServiceEndpoint &base, const QString &host);
MastodonAccount MastodonAccountFrom(const MastodonSettings &settings, const ServiceEndpoint &base);
MisskeyAccount MisskeyAccountFrom(const MisskeySettings &settings, const ServiceEndpoint &base);
BlueskyAccount BlueskyAccountFrom(const BlueskySettings &settings, const ServiceEndpoint &base);

// The settings with the session a login or refresh brought.
void StoreBlueskySession(BlueskySettings &settings, const BlueskySession &session);
