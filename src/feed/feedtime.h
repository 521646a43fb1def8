#pragma once

#include "feed/feedjson.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

// The feed's times are Japan Standard Time without a zone:
// "2022/08/11 00:53:24", optionally with milliseconds ("...:24.512").
// None for any other text or an impossible date.
std::optional<QDateTime> ParseFeedTime(const QString &text);

// The 14-digit time stamp of a record line ("yyyymmddhhnnss"): the moment as
// the clock on the wall of the given zone shows it, as Vorlane's records
// carry the local time.
QString RecordTimeStamp(const QDateTime &moment, const QTimeZone &local);

// The time of a message's field; throws FeedMessageError when it is missing
// or not a feed time.
QDateTime FeedTimeOf(const JsonFields &fields, const char *key);
// The same as the time stamp of a record line.
QString RecordTimeStampOf(const JsonFields &fields, const char *key, const QTimeZone &local);
