/*
 * Turns an earthquake information into a record line, with the keys by which a repeat is
 * recognised. The fields are copied or converted one by one into a QuakeInfoRecord, and the line
 * is made from the finished record. The second key is made from that same record without its id,
 * so it depends on the record being complete.
 */
#include "feed/quakemessage.h"

#include "compose/intensityscale.h"
#include "compose/quakeinforecord.h"
#include "feed/feedtime.h"
#include "feed/hypocentre.h"

#include <QCryptographicHash>

namespace {

constexpr int MaxCommentLength = 2000;

// The intensity codes in the order of strength: 46 (5弱 or more, unread) lies
// between 5弱 and 5強.
int scaleOf(const JsonFields &fields, const char *key) {
    const std::optional<double> value = fields.optionalNumber(key);
    if (!value)
        return IntensityScale::Unknown;
    const int scale = WholeCode(*value);
    // A code that is not in the scale is treated like a missing one and does not make the whole
    // message fail.
    return IsIntensityScale(scale) ? scale : IntensityScale::Unknown;
}

// The places with the highest intensity of all points, in the feed's order.
void fillPlaces(const QList<JsonFields> &points, QuakeInfoRecord &record) {
    // The search relies on Unknown being lower than each real code, so that the first known scale
    // replaces it.
    int highest = IntensityScale::Unknown;
    QList<QuakeInfoPlace> places;
    for (const JsonFields &point : points) {
        const QuakeInfoPlace place{point.string("pref"), point.string("addr")};
        const int scale = scaleOf(point, "scale");
        if (scale == IntensityScale::Unknown || scale < highest)
            continue;
        // A stronger place discards the weaker ones collected so far: scales 30, 40, 30, 40 leave
        // the second and the fourth point.
        if (scale > highest) {
            highest = scale;
            places.clear();
        }
        places.append(place);
    }
    // Counted before the list is cut to QuakeInfoListedPlaces, so the record still knows how many
    // places there were.
    record.placeCount = int(places.size());
    record.places = places.mid(0, QuakeInfoListedPlaces);
}

// The same information under another id: the line without the id.
QString contentKey(const QuakeInfoRecord &record) {
    // Works on a copy, because the caller's record must keep its id. Two messages that differ in
    // the id alone give the same line and so the same hash, while a difference in another part of
    // the line gives a new key.
    QuakeInfoRecord content = record;
    content.messageId.clear();
    return QStringLiteral("551/") +
           QString::fromLatin1(QCryptographicHash::hash(QuakeInfoRecordLine(content).toUtf8(),
                                                        QCryptographicHash::Sha1)
                                   .toHex());
}

} // namespace

void ReadQuakeMessage(const JsonFields &message, FeedReport &report, const QTimeZone &local) {
    const JsonFields issue = message.object("issue");
    const JsonFields earthquake = message.object("earthquake");
    QuakeInfoRecord record;
    record.messageId = report.messageId;
    record.infoType = issue.string("type");
    record.correction = issue.optionalString("correct").value_or(QString());
    record.issueTime = RecordTimeStampOf(issue, "time", local);
    record.originTime = RecordTimeStampOf(earthquake, "time", local);
    const HypocentreFields hypocentre = ReadHypocentre(earthquake.optionalObject("hypocenter"));
    record.epicentre = hypocentre.name;
    record.position = hypocentre.position;
    record.magnitude = hypocentre.magnitude;
    record.depth = hypocentre.depth;
    const int maxScale = scaleOf(earthquake, "maxScale");
    // An unknown intensity becomes an empty field, not a number that could be read as a real one.
    record.maxScale = maxScale == IntensityScale::Unknown ? QString() : QString::number(maxScale);
    record.domesticTsunami = earthquake.optionalString("domesticTsunami").value_or(QString());
    record.foreignTsunami = earthquake.optionalString("foreignTsunami").value_or(QString());
    fillPlaces(message.optionalObjects("points"), record);
    if (const std::optional<JsonFields> comments = message.optionalObject("comments"))
        record.comment =
            comments->optionalString("freeFormComment", MaxCommentLength).value_or(QString());
    report.kind = FeedReport::Kind::Report;
    report.line = QuakeInfoRecordLine(record);
    report.label = QStringLiteral("地震情報 %1 %2").arg(record.infoType, record.originTime);
    // Made after all fields are filled. SeenKeys::firstTime reports a repeat as soon as one key is
    // known, so either the same id or the same content is enough.
    report.keys = {QStringLiteral("id/") + report.messageId, contentKey(record)};
}
