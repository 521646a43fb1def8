/*
 * Converts between calendar parts, QDateTime and day counts held as doubles. Decoding and
 * formatting pass through whole milliseconds, so rounding happens once, in DateTimeToMsecs. Before
 * the epoch a double's sign applies to the day alone and its fraction still counts forward, while
 * the millisecond count is plainly linear; the two converters translate between these forms.
 */
#include "common/datetime.h"

#include <QDate>
#include <cmath>

namespace {

constexpr qint64 MsecsPerDay = 86400000;

qint64 epochJulianDay() {
    static const qint64 jd = QDate(1899, 12, 30).toJulianDay();
    return jd;
}

QString twoDigits(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

} // namespace

bool TryEncodeDateTime(const DateTimeParts &p, DateTime &result) {
    // On false, result is left untouched.
    if (p.year < 1 || p.year > 9999 || !QDate::isValid(p.year, p.month, p.day))
        return false;
    if (p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 ||
        p.second > 59 || p.msec < 0 || p.msec > 999)
        return false;
    const qint64 days = QDate(p.year, p.month, p.day).toJulianDay() - epochJulianDay();
    const double time =
        double(((p.hour * 60 + p.minute) * 60 + p.second) * 1000 + p.msec) / MsecsPerDay;
    // Before the epoch the time of day still counts forward from midnight.
    result = days < 0 ? double(days) - time : double(days) + time;
    return true;
}

qint64 DateTimeToMsecs(DateTime value) {
    // NaN, infinities and values beyond three million days become 0, the epoch itself; this also
    // keeps the cast to qint64 below in range.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return 0;
    const double whole = std::trunc(value);
    // For -1.25, whole is -1 and time 21600000, giving -64800000: 1899-12-29 06:00.
    qint64 time = std::llround(std::fabs(value - whole) * MsecsPerDay);
    // Rounding can reach a full day; holding it at 23:59:59.999 keeps the date from moving on.
    if (time >= MsecsPerDay)
        time = MsecsPerDay - 1;
    return qint64(whole) * MsecsPerDay + time;
}

DateTime MsecsToDateTime(qint64 msecs) {
    // Division rounds down, since C++ would round toward zero: -64800000 gives day -1, not 0, and
    // leaves a time of 21600000, never negative.
    const qint64 days =
        msecs >= 0 ? msecs / MsecsPerDay : -((-msecs + MsecsPerDay - 1) / MsecsPerDay);
    const qint64 time = msecs - days * MsecsPerDay;
    const double fraction = double(time) / MsecsPerDay;
    return days < 0 ? double(days) - fraction : double(days) + fraction;
}

DateTimeParts DecodeDateTime(DateTime value) {
    const qint64 msecs = DateTimeToMsecs(value);
    const qint64 days =
        msecs >= 0 ? msecs / MsecsPerDay : -((-msecs + MsecsPerDay - 1) / MsecsPerDay);
    qint64 time = msecs - days * MsecsPerDay;
    DateTimeParts p;
    const QDate date = QDate::fromJulianDay(epochJulianDay() + days);
    p.year = date.year();
    p.month = date.month();
    p.day = date.day();
    p.msec = int(time % 1000);
    time /= 1000;
    p.second = int(time % 60);
    time /= 60;
    p.minute = int(time % 60);
    p.hour = int(time / 60);
    return p;
}

DateTime DateTimeFromQDateTime(const QDateTime &t) {
    // Takes the date and time as displayed; the zone or UTC offset is not carried over.
    const qint64 days = t.date().toJulianDay() - epochJulianDay();
    return MsecsToDateTime(days * MsecsPerDay + t.time().msecsSinceStartOfDay());
}

QString FormatTime(DateTime value) {
    const DateTimeParts p = DecodeDateTime(value);
    // Milliseconds are cut, not rounded: 12:00:00.999 prints as 12:00:00.
    return twoDigits(p.hour) + QLatin1Char(':') + twoDigits(p.minute) + QLatin1Char(':') +
           twoDigits(p.second);
}

QString FormatDateTime(DateTime value) {
    const DateTimeParts p = DecodeDateTime(value);
    return QStringLiteral("%1/").arg(p.year, 4, 10, QLatin1Char('0')) + twoDigits(p.month) +
           QLatin1Char('/') + twoDigits(p.day) + QLatin1Char(' ') + FormatTime(value);
}

QString FormatTime(const QDateTime &t) {
    return FormatTime(DateTimeFromQDateTime(t));
}

QString FormatDateTime(const QDateTime &t) {
    return FormatDateTime(DateTimeFromQDateTime(t));
}
