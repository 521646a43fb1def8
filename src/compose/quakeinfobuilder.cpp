/*
 * Turns an earthquake information record into named items for the templates. The line is first
 * read into a QuakeInfoRecord, so the items can be appended in an order independent of the line's
 * fields. Small helpers then word each value, and coded values go through lookup tables. A value
 * that is missing or not understood mostly becomes empty text, yet its item is still appended, so
 * each completed run gives the same names in the same order. Exceptions are not caught here and
 * reach the caller.
 */
#include "compose/quakeinfobuilder.h"

#include "common/datetime.h"
#include "common/numbers.h"
#include "common/recordtext.h"
#include "compose/eewbuilder.h"
#include "compose/intensityscale.h"
#include "compose/itemtables.h"
#include "compose/quakeinforecord.h"

#include <QHash>

namespace {

// A code the table lacks gives empty text, which callers use as the sign for "not known".
QString textOf(const QHash<QString, QString> &texts, const QString &code) {
    return texts.value(code);
}

// "11日0時53分頃", as the information itself words it.
QString originText(const QString &stamp) {
    if (!IsTimeStamp(stamp))
        return {};
    const DateTimeParts p = DecodeDateTime(StrToDateTimeEx2(stamp));
    // Only the minute is padded: the stamp "20240101170500" reads "1日17時05分頃".
    return QStringLiteral("%1日%2時%3分頃")
        .arg(p.day)
        .arg(p.hour)
        .arg(p.minute, 2, 10, QLatin1Char('0'));
}

QString issueText(const QString &stamp) {
    return IsTimeStamp(stamp) ? FormatTime(StrToDateTimeEx2(stamp)) : QString();
}

QString depthText(const QString &depth) {
    // Empty means no depth was given and must stay apart from "0", which is worded as very
    // shallow.
    if (depth.isEmpty())
        return {};
    return depth == QLatin1String("0") ? QStringLiteral("ごく浅い") : depth + QStringLiteral("km");
}

QString maxIntensityText(const QString &maxScale) {
    int scale = IntensityScale::Unknown;
    // Both text that is no number and a number that is no intensity code give empty text; "45"
    // gives "5弱".
    return TryStrToInt(maxScale, scale) ? IntensityText(scale) : QString();
}

QString correctionText(const QString &correction) {
    // Any other value counts as a correction, including kinds this code does not know.
    if (correction.isEmpty() || correction == QLatin1String("None") ||
        correction == QLatin1String("Unknown"))
        return {};
    return QStringLiteral("（訂正）");
}

// "北海道：幌延町宮園、中川町中川　ほか3地点": the places grouped by prefecture
// in the order given, then how many more there are.
QString placesText(const QuakeInfoRecord &record) {
    QString text;
    QString prefecture;
    for (const QuakeInfoPlace &place : record.places) {
        // Only neighbouring places are grouped, so a prefecture that comes back later opens a new
        // group. The test for empty text makes the first place open a group even when its
        // prefecture is empty.
        if (place.prefecture != prefecture || text.isEmpty()) {
            if (!text.isEmpty())
                text += QStringLiteral("　");
            text += place.prefecture + QStringLiteral("：");
            prefecture = place.prefecture;
        } else {
            text += QStringLiteral("、");
        }
        text += place.name;
    }
    // placeCount is the full number and places holds those listed: a count of 5 with 2 listed adds
    // "ほか3地点". With no place listed nothing is added, as there would be nothing to refer to.
    const int more = record.placeCount - int(record.places.size());
    if (more > 0 && !text.isEmpty())
        text += QStringLiteral("　ほか%1地点").arg(more);
    return text;
}

// Takes the position straight from the record, so it does not depend on which items exist already.
// Without a position there is no link.
QString mapUrl(const QString &position, const QString &pattern) {
    const QString latLon = GetLatLon(position);
    if (latLon.isEmpty())
        return {};
    return QString(pattern).replace(QStringLiteral("LatLon"), latLon, Qt::CaseInsensitive);
}

} // namespace

QString QuakeInfoTypeText(const QString &infoType) {
    static const QHash<QString, QString> texts = {
        {QStringLiteral("ScalePrompt"), QStringLiteral("震度速報")},
        {QStringLiteral("Destination"), QStringLiteral("震源に関する情報")},
        {QStringLiteral("ScaleAndDestination"), QStringLiteral("震源・震度に関する情報")},
        {QStringLiteral("DetailScale"), QStringLiteral("各地の震度に関する情報")},
        {QStringLiteral("Foreign"), QStringLiteral("遠地地震に関する情報")},
        {QStringLiteral("Other"), QStringLiteral("その他の情報")},
    };
    const QString text = textOf(texts, infoType);
    // An unknown type still needs a heading, so it gets the general word for earthquake
    // information.
    return text.isEmpty() ? QStringLiteral("地震情報") : text;
}

// The keys are matched exactly, letter case included; an unknown code gives empty text rather than
// a guess about the danger.
QString DomesticTsunamiText(const QString &tsunami) {
    static const QHash<QString, QString> texts = {
        {QStringLiteral("None"), QStringLiteral("この地震による津波の心配はありません。")},
        {QStringLiteral("Unknown"), QStringLiteral("津波の有無は不明です。")},
        {QStringLiteral("Checking"), QStringLiteral("津波の有無を調査中です。")},
        {QStringLiteral("NonEffective"),
         QStringLiteral("若干の海面変動が予想されますが、被害の心配はありません。")},
        {QStringLiteral("Watch"), QStringLiteral("津波注意報が発表されています。")},
        {QStringLiteral("Warning"), QStringLiteral("津波警報等が発表されています。")},
    };
    return textOf(texts, tsunami);
}

// Has no entries for "None" or "Unknown", so these leave the item empty, unlike in the domestic
// table.
QString ForeignTsunamiText(const QString &tsunami) {
    static const QHash<QString, QString> texts = {
        {QStringLiteral("Checking"), QStringLiteral("海外での津波の有無を調査中です。")},
        {QStringLiteral("NonEffectiveNearby"),
         QStringLiteral("震源の近傍で小さな津波の可能性がありますが、被害の心配はありません。")},
        {QStringLiteral("WarningNearby"), QStringLiteral("震源の近傍で津波の可能性があります。")},
        {QStringLiteral("WarningPacific"), QStringLiteral("太平洋で津波の可能性があります。")},
        {QStringLiteral("WarningPacificWide"),
         QStringLiteral("太平洋の広域で津波の可能性があります。")},
        {QStringLiteral("WarningIndian"), QStringLiteral("インド洋で津波の可能性があります。")},
        {QStringLiteral("WarningIndianWide"),
         QStringLiteral("インド洋の広域で津波の可能性があります。")},
        {QStringLiteral("Potential"), QStringLiteral("一般にこの規模では津波の可能性があります。")},
    };
    return textOf(texts, tsunami);
}

void MakeQuakeInfoList(const QString &line, ItemValues &items, const ComposeContext &context) {
    const QuakeInfoRecord record = ReadQuakeInfoRecord(line);
    items.append(QStringLiteral("ToolType"), QString::number(QuakeInfoRecordKind));
    items.append(QStringLiteral("情報の種類"), QuakeInfoTypeText(record.infoType));
    // Appended even when empty, so a template naming it finds an item with nothing to show.
    items.append(QStringLiteral("訂正"), correctionText(record.correction));
    items.append(QStringLiteral("発表時刻"), issueText(record.issueTime));
    items.append(QStringLiteral("地震発生時刻"), originText(record.originTime));
    items.append(QStringLiteral("震央地名"), record.epicentre);
    items.append(QStringLiteral("震源の緯度・経度"), record.position);
    items.append(QStringLiteral("マグニチュード"), record.magnitude);
    items.append(QStringLiteral("震源の深さ"), depthText(record.depth));
    items.append(QStringLiteral("最大震度"), maxIntensityText(record.maxScale));
    items.append(QStringLiteral("最大震度の地域"), placesText(record));
    items.append(QStringLiteral("津波"), DomesticTsunamiText(record.domesticTsunami));
    items.append(QStringLiteral("海外の津波"), ForeignTsunamiText(record.foreignTsunami));
    items.append(QStringLiteral("付加文"), record.comment);
    // One reading of the clock serves both items, which therefore show the same moment.
    const QDateTime now = context.clock.now();
    items.append(QStringLiteral("現在日時"), FormatDateTime(now));
    items.append(QStringLiteral("現在時間"), FormatTime(now));
    items.append(QStringLiteral("震源地図URL"), mapUrl(record.position, context.mapsUrl));
    // The separators come last, and nothing is appended after them, unlike in the EEW list.
    AppendSeparatorTokens(items);
}
