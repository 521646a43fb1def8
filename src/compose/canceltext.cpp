/*
 * Words a cancel from what is known of the withdrawn event, trying origin time with epicentre
 * first, then the event id.
 */
#include "compose/canceltext.h"

#include "common/recordtext.h"

namespace {

// "20240101171500" as "2024/01/01 17:15:00"; empty when it is no time stamp.
QString shownOriginTime(const QString &stamp) {
    if (!IsTimeStamp(stamp))
        return {};
    return QStringLiteral("%1/%2/%3 %4:%5:%6")
        .arg(stamp.mid(0, 4), stamp.mid(4, 2), stamp.mid(6, 2), stamp.mid(8, 2), stamp.mid(10, 2),
             stamp.mid(12, 2));
}

} // namespace

QString CancelText(const QString &tag, const CancelledEvent &event) {
    const QString origin = shownOriginTime(event.originTime);
    // Both parts are needed: a malformed stamp or an empty epicentre falls through to the event
    // id.
    if (!origin.isEmpty() && !event.epicentre.isEmpty())
        return tag + origin + QLatin1Char(' ') + event.epicentre;
    if (!event.eventId.isEmpty())
        return tag + QStringLiteral("地震ID ") + event.eventId;
    return tag;
}
