#include "bluesky/blueskyrecordkey.h"

#include <QCryptographicHash>
#include <QTimeZone>
#include <optional>

namespace {

constexpr qint64 MicrosPerMs = 1000;
constexpr int TidLength = 13;

// 64 bits of a SHA-256 over the parts.
quint64 hashOf(const QStringList &parts) {
    const QByteArray digest =
        QCryptographicHash::hash(parts.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Sha256);
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | quint8(digest.at(i));
    return value;
}

// The event id's time in microseconds; nothing when it is not a time.
std::optional<qint64> eventMicros(const QString &eventId, const QDateTime &now) {
    if (eventId.size() != 14)
        return std::nullopt;
    QDateTime when = QDateTime::fromString(eventId, QStringLiteral("yyyyMMddHHmmss"));
    if (!when.isValid())
        return std::nullopt;
    when.setTimeZone(QTimeZone(9 * 3600));
    if (when > now)
        return std::nullopt;
    return when.toMSecsSinceEpoch() * MicrosPerMs;
}

} // namespace

QString BlueskyTid(qint64 microseconds, int clockId) {
    static const char alphabet[] = "234567abcdefghijklmnopqrstuvwxyz";
    const quint64 value =
        (quint64(microseconds) & ((quint64(1) << 53) - 1)) << 10 | quint64(clockId & 0x3ff);
    QString tid;
    for (int i = 0; i < TidLength; ++i)
        tid += QLatin1Char(alphabet[(value >> (60 - 5 * i)) & 31]);
    return tid;
}

QString BlueskyRecordKey(const Report &report, const QString &did, const QDateTime &now) {
    const QString kind = QString::number(int(report.kind));
    const std::optional<qint64> event =
        report.kind == ReportKind::Manual ? std::nullopt : eventMicros(report.eventId, now);
    if (!event) {
        const quint64 hash = hashOf({did, kind, QString::number(report.sequence), report.text});
        return BlueskyTid(now.toMSecsSinceEpoch() * MicrosPerMs + qint64(hash % MicrosPerMs),
                          int(hash >> 54));
    }
    // Within the event's second: a millisecond per report number, and the
    // rest from the hash, so that a cancel with the number of the report it
    // cancels still gets a key of its own.
    const quint64 hash = hashOf({did, kind, report.eventId, report.reportNumber, report.text});
    const qint64 number = qAbs(report.reportNumber.toLongLong()) % 1000;
    return BlueskyTid(*event + number * MicrosPerMs + qint64(hash % MicrosPerMs), int(hash >> 54));
}
