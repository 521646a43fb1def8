/*
 * Turns one EEW feed message into a record line and fills the report with that line, a kind, a
 * label and its keys. The fields are collected in a list indexed by position, the earthquake and
 * area parts being filled by helpers only when the message is not a cancellation. The report's own
 * results are assigned after all reading is done, so a read that throws leaves them as they were.
 */
#include "feed/eewmessage.h"

#include "compose/intensityscale.h"
#include "compose/recordfield.h"
#include "feed/feedtime.h"
#include "feed/hypocentre.h"

#include <QRegularExpression>

namespace {

constexpr int EEWFieldCount = 21;
constexpr int OpenUpperBound = 99; // "～程度以上": at least scaleFrom
const QString AssumedHypocentre = QStringLiteral("仮定震源要素");

// Positions in the record line. Those without a name here, such as 8 and 12, are never filled and
// go out as empty fields; each value must stay below EEWFieldCount.
enum EEWField {
    Kind = 0,
    EventId = 1,
    Serial = 2,
    Final = 3,
    IssueTime = 4,
    ReceptionTime = 5,
    OriginTime = 6,
    Epicentre = 7,
    Position = 9,
    Magnitude = 10,
    Depth = 11,
    MaxIntensity = 13,
    WarningAreas = 17,
};

QString eventIdOf(const JsonFields &issue) {
    static const QRegularExpression shape(QStringLiteral("^[0-9A-Za-z]{1,32}$"));
    return issue.matching("eventId", shape, QStringLiteral("1 to 32 letters and digits"));
}

QString serialOf(const JsonFields &issue) {
    static const QRegularExpression shape(QStringLiteral("^[0-9]{1,4}$"));
    return issue.matching("serial", shape, QStringLiteral("a number of 1 to 4 digits"));
}

// The highest intensity one area may see, and whether it is open upwards.
struct AreaIntensity {
    int scale = IntensityScale::Unknown;
    bool atLeast = false;
};

// Prefers the upper end of the forecast range: from 40 to 50 gives 50, while from 50 to 99 gives
// 50 marked as open upwards. The lower end alone is used when the upper one is no known code, and
// with neither the result stays Unknown.
AreaIntensity areaIntensity(const JsonFields &area) {
    const int from = WholeCode(area.optionalNumber("scaleFrom").value_or(-1));
    const int to = WholeCode(area.optionalNumber("scaleTo").value_or(-1));
    if (to == OpenUpperBound && IsIntensityScale(from))
        return {from, true};
    if (IsIntensityScale(to))
        return {to, false};
    return IsIntensityScale(from) ? AreaIntensity{from, false} : AreaIntensity{};
}

// The highest forecast of all areas ("5弱", "6弱以上"); the areas as codes.
void fillAreas(const QList<JsonFields> &areas, QStringList &fields) {
    AreaIntensity highest;
    for (const JsonFields &area : areas) {
        area.string("name"); // an area must at least say which it is
        const AreaIntensity intensity = areaIntensity(area);
        // On equal scales the open one wins, whatever the order of the areas: 50 and "at least 50"
        // together give "at least 50".
        if (intensity.scale > highest.scale ||
            (intensity.scale == highest.scale && intensity.atLeast))
            highest = intensity;
    }
    fields[MaxIntensity] =
        IntensityText(highest.scale) + (highest.atLeast ? QStringLiteral("以上") : QString());
    // Writes the same code once per area, so this field tells how many areas there are but not
    // which.
    fields[WarningAreas] = UnnamedAreaCode.repeated(areas.size());
}

void fillEarthquake(const JsonFields &earthquake, QStringList &fields, const QTimeZone &local) {
    // The name and position are written even for an assumed hypocentre; only the magnitude and
    // depth are then left empty.
    fields[OriginTime] = RecordTimeStampOf(earthquake, "originTime", local);
    const HypocentreFields hypocentre = ReadHypocentre(earthquake.optionalObject("hypocenter"));
    fields[Epicentre] = hypocentre.name;
    fields[Position] = hypocentre.position;
    // An assumed hypocentre is a place holder, not a measurement: its
    // magnitude and depth would mislead.
    if (earthquake.optionalString("condition").value_or(QString()) != AssumedHypocentre) {
        fields[Magnitude] = hypocentre.magnitude;
        fields[Depth] = hypocentre.depth;
    }
}

} // namespace

// The caller must have set report.received and report.messageId beforehand, as both are read here.
void ReadEEWMessage(const JsonFields &message, FeedReport &report, const QTimeZone &local) {
    const JsonFields issue = message.object("issue");
    const bool cancelled = message.boolean("cancelled");
    const bool test = message.optionalBoolean("test").value_or(false);
    QStringList fields(EEWFieldCount);
    // A test message gets the same kind as a real one in the line; what tells them apart is
    // report.kind and the key prefix.
    fields[Kind] = cancelled ? QStringLiteral("3") : QStringLiteral("0");
    fields[EventId] = eventIdOf(issue);
    fields[Serial] = serialOf(issue);
    fields[Final] = QStringLiteral("0");
    fields[IssueTime] = RecordTimeStampOf(issue, "time", local);
    fields[ReceptionTime] = RecordTimeStamp(report.received, local);
    // A cancellation leaves origin time, hypocentre and areas empty, which EEWRecordShortfall
    // accepts for kind 3.
    if (!cancelled) {
        fillEarthquake(message.object("earthquake"), fields, local);
        fillAreas(message.optionalObjects("areas"), fields);
    }
    report.kind = test ? FeedReport::Kind::Test : FeedReport::Kind::Report;
    report.line = RecordLine(fields);
    report.label = QStringLiteral("EEW %1 第%2報").arg(fields[EventId], fields[Serial]);
    if (cancelled)
        report.label += QStringLiteral(" (取消)");
    const QString stream = test ? QStringLiteral("test/") : QString();
    // Event AB12 with serial 3 gives "556/AB12/3", its cancellation "556/AB12/3/cancel" and a test
    // "test/556/AB12/3". The suffix and prefix keep these three apart even when event and serial
    // agree; the second key identifies the message itself.
    report.keys = {stream + QStringLiteral("556/") + fields[EventId] + QLatin1Char('/') +
                       fields[Serial] + (cancelled ? QStringLiteral("/cancel") : QString()),
                   stream + QStringLiteral("id/") + report.messageId};
}
