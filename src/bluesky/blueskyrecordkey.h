#pragma once

#include "posting/report.h"

#include <QDateTime>

// The record key of a report's post: a TID (13 characters of base32-sortable,
// a time in microseconds and a 10-bit clock id), the same for every try of
// the same report, so that the PDS refuses a second create of it.
//
// An early warning or a detection takes its time from the event id when
// that is a time (yyyyMMddHHmmss, Japan time) not after now, and the report
// number, kind, text and account set the rest; any other report takes now
// and its sequence number.
QString BlueskyRecordKey(const Report &report, const QString &did, const QDateTime &now);

// The TID of a time in microseconds since 1970 and a clock id (0-1023).
QString BlueskyTid(qint64 microseconds, int clockId);
