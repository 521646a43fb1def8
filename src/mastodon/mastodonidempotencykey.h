#pragma once

#include "mastodon/mastodonaccount.h"
#include "posting/report.h"

// The Idempotency-Key of the status that posts report to account: the same
// for every attempt at one report, so the instance makes one post of them
// however often the request is repeated; different for different reports.
// Two manual posts of the same text are two reports.
QByteArray MastodonIdempotencyKey(const MastodonAccount &account, const Report &report);
