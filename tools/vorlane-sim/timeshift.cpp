/*
 * Finds and moves the time stamps in comma-separated record lines. The first character of a line
 * decides which fields hold stamps, and both public functions ask timeFields() for them, so they
 * agree on the positions.
 */
#include "timeshift.h"

#include <QList>
#include <QStringList>

namespace {

const QString StampFormat = QStringLiteral("yyyyMMddHHmmss");

QList<int> timeFields(const QString &line) {
    if (line.isEmpty())
        return {};
    const QChar kind = line.front();
    if (kind >= QLatin1Char('0') && kind <= QLatin1Char('4'))
        return {4, 5, 6};
    if (kind == QLatin1Char('5'))
        return {1};
    return {};
}

int originField(const QString &line) {
    // The origin is the last field listed, 6 out of {4, 5, 6}, so the order in timeFields()
    // matters.
    const QList<int> fields = timeFields(line);
    return fields.isEmpty() ? -1 : fields.last();
}

QDateTime parseStamp(const QString &text) {
    if (text.size() != 14)
        return {};
    return QDateTime::fromString(text, StampFormat);
}

} // namespace

QDateTime RecordOriginTime(const QString &line) {
    const int field = originField(line);
    const QStringList fields = line.split(QLatin1Char(','));
    if (field < 0 || field >= fields.size())
        return {};
    return parseStamp(fields[field]);
}

QString ShiftRecordTimes(const QString &line, qint64 seconds) {
    QStringList fields = line.split(QLatin1Char(','));
    for (int index : timeFields(line)) {
        if (index >= fields.size())
            continue;
        // The date carries over: a stamp ending in 235950, moved by 20 seconds, ends in 000010 on
        // the next day.
        const QDateTime stamp = parseStamp(fields[index]);
        if (stamp.isValid())
            fields[index] = stamp.addSecs(seconds).toString(StampFormat);
    }
    return fields.join(QLatin1Char(','));
}
