#pragma once

#include "feed/feedreport.h"

#include <QJsonObject>
#include <QString>
#include <QTimeZone>

// One message of P2P地震情報 (a JSON object: id, code, time and the fields
// of its code) as what Zentrel makes of it: warnings (556) and earthquake
// information (551) become record lines, the other codes of the API are
// ignored. Throws FeedMessageError, naming the field, for a message that
// cannot be read whole: no report is made of half a message.
FeedReport ReadP2PMessage(const QJsonObject &message, const QTimeZone &local);

// The same from the text of a WebSocket frame.
FeedReport ReadP2PText(const QString &text, const QTimeZone &local);

// The information codes of the API.
namespace P2PCode {
inline constexpr int QuakeInfo = 551;
inline constexpr int Warning = 556;
} // namespace P2PCode
