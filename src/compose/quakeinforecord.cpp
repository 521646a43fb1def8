/*
 * Writes an earthquake record as a line of sixteen comma-separated fields and reads it back. Both
 * directions go by position alone, so the writer's list and the reader's sequence of calls must
 * keep the same order. The places form a nested list inside one field, with separators of their
 * own.
 */
#include "compose/quakeinforecord.h"

#include "common/numbers.h"
#include "common/recordtext.h"
#include "compose/recordfield.h"

namespace {

const QChar PlaceSeparator = QLatin1Char(';');
const QChar NameSeparator = QLatin1Char(':');

QString placeNamePart(const QString &text) {
    return RecordFieldText(text)
        .replace(PlaceSeparator, QStringLiteral("；"))
        .replace(NameSeparator, QStringLiteral("："));
}

// Cuts the list but not the count: a record with 14 places writes 14 as placeCount and lists the
// first 8, so readers cannot take the list's length for the total.
QString placesField(const QList<QuakeInfoPlace> &places) {
    QStringList entries;
    for (const QuakeInfoPlace &place : places.mid(0, QuakeInfoListedPlaces))
        entries << placeNamePart(place.prefecture) + NameSeparator + placeNamePart(place.name);
    return entries.join(PlaceSeparator);
}

QList<QuakeInfoPlace> readPlaces(const QString &field) {
    QList<QuakeInfoPlace> places;
    // Skipping empty parts makes an empty field give no places instead of one blank place. An
    // entry without ":" becomes a prefecture with an empty name.
    for (const QString &entry : field.split(PlaceSeparator, Qt::SkipEmptyParts))
        places.append({entry.section(NameSeparator, 0, 0), entry.section(NameSeparator, 1)});
    return places;
}

// Shortens rest by the field it returns, so each call depends on the ones before it; even an
// unwanted field has to be taken off.
QString nextField(QString &rest) {
    QString field;
    CutFirstItem(rest, field);
    return field;
}

} // namespace

QString QuakeInfoRecordLine(const QuakeInfoRecord &r) {
    return RecordLine({QString::number(QuakeInfoRecordKind), r.messageId, r.infoType, r.correction,
                       r.issueTime, r.originTime, r.epicentre, r.position, r.magnitude, r.depth,
                       r.maxScale, r.domesticTsunami, r.foreignTsunami,
                       QString::number(r.placeCount), placesField(r.places), r.comment});
}

QuakeInfoRecord ReadQuakeInfoRecord(const QString &line) {
    QString rest = line;
    QuakeInfoRecord r;
    nextField(rest); // the kind
    r.messageId = nextField(rest);
    r.infoType = nextField(rest);
    r.correction = nextField(rest);
    r.issueTime = nextField(rest);
    r.originTime = nextField(rest);
    r.epicentre = nextField(rest);
    r.position = nextField(rest);
    r.magnitude = nextField(rest);
    r.depth = nextField(rest);
    r.maxScale = nextField(rest);
    r.domesticTsunami = nextField(rest);
    r.foreignTsunami = nextField(rest);
    if (!TryStrToInt(nextField(rest), r.placeCount))
        r.placeCount = 0;
    r.places = readPlaces(nextField(rest));
    r.comment = nextField(rest);
    return r;
}
