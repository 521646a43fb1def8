#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// Telling whether a status the instance lists is the one Zentrel sent, for
// a post whose answer was lost.

// The text of a status's HTML "content" as a reader sees it: the tags
// dropped (a link keeps all its text, the hidden parts too), the character
// references decoded, and every white space left out, since the instance
// turns line breaks into tags of its own.
QString MastodonContentText(const QString &html);

// Whether status (an entry of an account's statuses) holds text, as sent,
// and was made at notBefore or later.
bool IsSentStatus(const QJsonObject &status, const QString &text, const QDateTime &notBefore);
