#pragma once

#include <QString>

// How long a status is to Mastodon: grapheme clusters, each URL counting as
// urlLength however long it is.
int MastodonTextLength(const QString &text, int urlLength);

// text when it fits in limit; otherwise its longest beginning that fits
// with "…" appended, cut at a grapheme boundary. Takes time in proportion
// to the text's length, whatever the figures.
QString CutToMastodonLimit(const QString &text, int limit, int urlLength);

// Whether a cut text holds nothing of the original: only "…", blanks or
// nothing at all.
bool IsEmptyCut(const QString &cut);
