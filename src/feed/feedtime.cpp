/*
 * Turns the feed's time texts, read as Japan time, into moments, and moments into the record's
 * 14-digit stamps in the local zone. ParseFeedTime() answers a bad text with an empty result;
 * FeedTimeOf() makes that an error naming the field.
 */
#include "feed/feedtime.h"

#include <QRegularExpression>

namespace {

constexpr int JapanOffsetSeconds = 9 * 3600; // Japan has kept no summer time since 1951

} // namespace

std::optional<QDateTime> ParseFeedTime(const QString &text) {
    static const QRegularExpression shape(QStringLiteral(
        "^([0-9]{4})/([0-9]{2})/([0-9]{2}) ([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]{1,3}))?$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The digits are a fraction and are padded on the right: ".5" is 500 ms and ".05" is 50 ms.
    const int msec =
        m.captured(7).isEmpty() ? 0 : m.captured(7).leftJustified(3, QLatin1Char('0')).toInt();
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), msec);
    // The pattern checks only the digits, so 2022/02/30 or an hour of 25 is stopped here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone(JapanOffsetSeconds));
}

QString RecordTimeStamp(const QDateTime &moment, const QTimeZone &local) {
    // With UTC as local zone, 2022/08/11 00:53:02 in Japan becomes 20220810155302.
    return moment.toTimeZone(local).toString(QStringLiteral("yyyyMMddHHmmss"));
}

QDateTime FeedTimeOf(const JsonFields &fields, const char *key) {
    const std::optional<QDateTime> moment = ParseFeedTime(fields.string(key));
    if (!moment)
        fields.fail(key, QStringLiteral("not a time \"yyyy/mm/dd hh:nn:ss\""));
    return *moment;
}

QString RecordTimeStampOf(const JsonFields &fields, const char *key, const QTimeZone &local) {
    return RecordTimeStamp(FeedTimeOf(fields, key), local);
}
