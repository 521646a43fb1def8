#pragma once

#include <QDateTime>
#include <QString>

// The time stamps of a record line: fields 4, 5 and 6 of an EEW record
// (announcement, reception, origin; kinds 0 to 4) and field 1 of a KMM record
// (detection, kind 5). Other kinds carry none.

// The origin time of an EEW record or the detection time of a KMM record;
// invalid when the line has none.
QDateTime RecordOriginTime(const QString &line);

// The line with each of its time stamps moved by seconds; fields that are not
// 14-digit stamps and every other field stay as they were.
QString ShiftRecordTimes(const QString &line, qint64 seconds);
