/*
 * Turns an EEW record line into named items by cutting its comma-separated fields off one after
 * another. The order of the cuts is the record's field order, while some items are worked out from
 * fields cut earlier: the wave countdowns need the origin time, the map URL needs the position and
 * the warning items need the area codes. The last step blanks the location values when the
 * record's calculation did not succeed, so it has to follow all the others. An exception ends the
 * run early and is logged.
 */
#include "compose/eewbuilder.h"

#include "common/error.h"
#include "common/logfile.h"
#include "common/logplaces.h"
#include "common/numbers.h"
#include "common/recordtext.h"
#include "compose/itemtables.h"
#include "compose/picturepath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Each call shortens rest by one field, so a call left out or added shifts every later item.
QString nextField(QString &rest) {
    QString field;
    CutFirstItem(rest, field);
    return field;
}

// The grace time of one wave: empty when the travel time or the origin is
// unknown, "-" when the countdown cannot tell, otherwise the countdown text
// or the arrival text.
QString waveText(const QString &field, DateTime origin, const Clock &clock,
                 const QString &countdownPrefix, const QString &arrived) {
    double travel = 0;
    if (!TryStrToFloat(field, travel) || origin == 0)
        return {};
    const int secs = GetYuyoSec(travel, origin, clock);
    // This test comes before the one for a positive count, since YuyoSecUnknown is itself positive
    // and would read as a countdown of 10000 seconds.
    if (secs == YuyoSecUnknown)
        return QStringLiteral("-");
    // Both 0, less than a second left, and -1, already past, fall through to the arrival text.
    if (secs > 0)
        return countdownPrefix + QString::number(secs) + QStringLiteral("秒");
    return arrived;
}

QString accuracyName(const QString &field) {
    int index = -1;
    // The index comes from the record, so it is checked against the list before it is used.
    if (!TryStrToInt(field, index) || index < 0 || index >= AccuracyNames().size())
        return {};
    return AccuracyNames()[index];
}

// Reads the position back from items, so that item must have been appended before the call.
QString mapUrl(const ItemValues &items, const QString &pattern) {
    const QString latLon = GetLatLon(items.value(QStringLiteral("震源の緯度・経度")));
    if (latLon.isEmpty())
        return {};
    return QString(pattern).replace(QStringLiteral("LatLon"), latLon, Qt::CaseInsensitive);
}

QString warningAreaCount(const QString &areas) {
    // Three characters make one code: "123456789" gives "3地域に警報", and an empty field gives "予報".
    const qsizetype count = areas.size() / 3;
    if (count < 1)
        return QStringLiteral("予報");
    return QString::number(count) + QStringLiteral("地域に警報");
}

QString certainty(const QString &field) {
    int percent = 0;
    // Zero, a negative number and text that is no number all read "-"; "98" reads "98%".
    if (TryStrToInt(field, percent) && percent > 0)
        return QString::number(percent) + QLatin1Char('%');
    return QStringLiteral("-");
}

// The location values mean nothing unless the calculation for the location succeeded.
void blankLocationValuesUnlessValid(ItemValues &items) {
    if (items.value(QStringLiteral("計算結果")).contains(QStringLiteral("正常")))
        return;
    // Replacing keeps each item at its place in the order; appending would leave the old value to
    // be found first.
    for (const char *name : {"P波の猶予時間", "S波の猶予時間", "現在地の予想震度"})
        items.replace(QString::fromUtf8(name), QStringLiteral("-"));
}

void buildEEWItems(QString rest, ItemValues &items, const ComposeContext &context) {
    items.append(QStringLiteral("ToolType"), nextField(rest));
    items.append(QStringLiteral("地震 ID"), nextField(rest));
    items.append(QStringLiteral("報番号"),
                 QStringLiteral("第") + nextField(rest) + QStringLiteral("報"));
    // Anything but "0" marks the last report, an empty field included.
    items.append(QStringLiteral("最終報"),
                 nextField(rest) == QLatin1String("0") ? QString() : QStringLiteral("(終)"));
    items.append(QStringLiteral("発表時刻"), FormatTime(StrToDateTimeEx2(nextField(rest))));
    items.append(QStringLiteral("受信時刻"), FormatTime(StrToDateTimeEx2(nextField(rest))));
    // Kept as a time as well as text, because both wave countdowns start from it.
    const DateTime origin = StrToDateTimeEx2(nextField(rest));
    items.append(QStringLiteral("地震発生時刻"), FormatTime(origin));
    items.append(QStringLiteral("震央地名"), nextField(rest));
    items.append(QStringLiteral("震央コード"), nextField(rest));
    items.append(QStringLiteral("震源の緯度・経度"), nextField(rest));
    items.append(QStringLiteral("マグニチュード"), nextField(rest));
    items.append(QStringLiteral("震源の深さ"), nextField(rest) + QStringLiteral("km"));
    items.append(QStringLiteral("現在地の予想震度"), nextField(rest));
    items.append(QStringLiteral("最大震度"), nextField(rest));
    items.append(QStringLiteral("P波の猶予時間"),
                 waveText(nextField(rest), origin, context.clock, QStringLiteral("P波到達まで"),
                          QStringLiteral("P波到達")));
    items.append(QStringLiteral("S波の猶予時間"),
                 waveText(nextField(rest), origin, context.clock, QStringLiteral("あと"),
                          QStringLiteral("到達")));
    // The field is cut even when the index is invalid; only the item is left out.
    const QString accuracy = accuracyName(nextField(rest));
    if (!accuracy.isEmpty())
        items.append(QStringLiteral("精度"), accuracy);
    // Kept for the area count, which is appended only after the separator tokens.
    const QString areas = nextField(rest);
    items.append(QStringLiteral("現在地の警報"), KeihoExists(areas, context.areaCode)
                                                     ? QStringLiteral("警報")
                                                     : QStringLiteral("-"));
    items.append(QStringLiteral("計算結果"), nextField(rest));
    const QDateTime now = context.clock.now();
    items.append(QStringLiteral("現在日時"), FormatDateTime(now));
    items.append(QStringLiteral("現在時間"), FormatTime(now));
    items.append(QStringLiteral("震源地図URL"), mapUrl(items, context.mapsUrl));
    items.append(QStringLiteral("メイン画像URL"),
                 PicturePath(context.appDir, nextField(rest), LogPlace::MakeList));
    AppendSeparatorTokens(items);
    items.append(QStringLiteral("警報地域の数"), warningAreaCount(areas));
    items.append(QStringLiteral("EEW確度"), certainty(nextField(rest)));
    blankLocationValuesUnlessValid(items);
}

} // namespace

void MakeList(const QString &record, ItemValues &items, const ComposeContext &context) {
    try {
        buildEEWItems(record, items, context);
    } catch (const std::exception &e) {
        WriteErrorLog(LogPlace::MakeList, ExceptionMessage(e));
    }
}

int GetYuyoSec(double travelSecs, DateTime origin, const Clock &clock) {
    // Travel times from 0 to below 600 seconds count. NaN needs its own test because it fails both
    // comparisons.
    if (std::isnan(travelSecs) || travelSecs < 0 || travelSecs >= 600)
        return YuyoSecUnknown;
    try {
        // Whole seconds, halves to the even neighbour (the default rounding mode).
        const qint64 rounded = qint64(std::nearbyint(travelSecs));
        // A travel time of 80.5 s rounds to 80, so the arrival is the origin plus 80000 ms.
        const qint64 arrival = DateTimeToMsecs(origin) + rounded * 1000;
        const qint64 now = DateTimeToMsecs(DateTimeFromQDateTime(clock.now()));
        // Compared in milliseconds, before the division: 500 ms late gives -1, while 500 ms early
        // divides down to 0.
        if (now > arrival)
            return -1;
        // An origin decades away cannot be a real report; keep the count in range.
        return int(std::min<qint64>((arrival - now) / 1000, std::numeric_limits<int>::max()));
    } catch (const std::exception &e) {
        WriteErrorLog(LogPlace::GetYuyoSec, ExceptionMessage(e));
        return YuyoSecUnknown;
    }
}

bool KeihoExists(const QString &areas, int areaCode) {
    try {
        const QString code = QString::number(areaCode);
        // Steps of three keep the slices on code borders: "123456789" is compared as 123, 456 and
        // 789, so 234 is not found.
        for (qsizetype start = 0; start < areas.size(); start += 3) {
            if (areas.mid(start, 3) == code)
                return true;
        }
        return false;
    } catch (const std::exception &e) {
        WriteErrorLog(LogPlace::KeihoExists, ExceptionMessage(e));
        return false;
    }
}

// "37.30N 141.20E" first becomes "37.30N,141.20E", then loses its letters. Empty input gives empty
// text, from which mapUrl makes no link.
QString GetLatLon(const QString &position) {
    if (position.isEmpty())
        return {};
    QString text = position;
    text.replace(QStringLiteral("位置:"), QString(), Qt::CaseInsensitive);
    text.replace(QLatin1Char(' '), QLatin1Char(','));
    text.replace(QLatin1Char('N'), QString(), Qt::CaseInsensitive);
    text.replace(QLatin1Char('E'), QString(), Qt::CaseInsensitive);
    return text;
}
