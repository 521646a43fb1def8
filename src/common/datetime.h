#pragma once

#include <QDateTime>
#include <QString>

// Date-time values as the records and their builders use them: days since
// 1899-12-30 00:00 as a double, the fraction being the time of day. The value
// 0 stands for "no time at all".
using DateTime = double;

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

// Validating encoder: year 1..9999, a real calendar day, hour < 24,
// minute and second < 60, msec < 1000. Returns false when any part is out of range.
bool TryEncodeDateTime(const DateTimeParts &parts, DateTime &result);
DateTimeParts DecodeDateTime(DateTime value);

// Exact arithmetic goes through whole milliseconds since 1899-12-30 00:00.
qint64 DateTimeToMsecs(DateTime value);
DateTime MsecsToDateTime(qint64 msecs);

// The local wall-clock time of a QDateTime as a date-time value.
DateTime DateTimeFromQDateTime(const QDateTime &t);

// "hh:nn:ss" and "yyyy/mm/dd hh:nn:ss" with Japanese separators.
QString FormatTime(DateTime value);
QString FormatDateTime(DateTime value);
QString FormatTime(const QDateTime &t);
QString FormatDateTime(const QDateTime &t);
