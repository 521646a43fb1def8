#pragma once

#include <QJsonArray>
#include <QString>

// The link facets of a post's text: one app.bsky.richtext.facet#link for
// every http(s) URL, its range in UTF-8 bytes of the text, as the PDS reads
// it. A URL runs over the characters a URL may hold and leaves out closing
// punctuation; one that ends in a cut ("…" right after it) is not linked,
// as it would point somewhere else.
QJsonArray BlueskyLinkFacets(const QString &text);
