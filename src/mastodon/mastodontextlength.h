#pragma once

#include <QString>

// How long a status is to Mastodon: grapheme clusters, each URL counting as
// urlLength however long it is.
int MastodonTextLength(const QString &text, int urlLength);

// text when it fits in limit; otherwise its longest beginning that fits
// with "…" appended, cut at a grapheme boundary.
QString CutToMastodonLimit(const QString &text, int limit, int urlLength);
