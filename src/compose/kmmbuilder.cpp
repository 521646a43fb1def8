/*
 * Turns a strong-motion-monitor record into named items, cutting the fields in record order and
 * mixing in the current time. The packed detection groups are unfolded into a readable prefecture
 * list on the way. An exception is logged and ends the run.
 */
#include "compose/kmmbuilder.h"

#include "common/error.h"
#include "common/logfile.h"
#include "common/logplaces.h"
#include "common/numbers.h"
#include "common/recordtext.h"
#include "compose/itemtables.h"
#include "compose/picturepath.h"
#include "compose/preftable.h"

#include <cmath>

namespace {

// Two characters of prefecture code and four of acceleration.
constexpr int GroupLength = 6;
constexpr int MaxListedGroups = 4;

QString nextField(QString &rest) {
    QString field;
    CutFirstItem(rest, field);
    return field;
}

// A leading zero of a two-digit count is dropped; an empty count reads 0.
QString prefectureCount(const QString &field) {
    // "07" becomes "7" and "00" becomes "0", while "12" stays as it is.
    if (field.isEmpty())
        return QStringLiteral("0");
    if (field.startsWith(QLatin1Char('0')))
        return field.right(1);
    return field;
}

QString accelerationText(const QString &part) {
    double gal = 0;
    // An unreadable acceleration still leaves the prefecture in the list, followed by "-".
    if (!TryStrToFloat(part, gal))
        return QStringLiteral("-");
    if (gal >= 100) {
        // Whole gal, halves to the even neighbour (the default rounding mode).
        // Written from the double: "9e99" fits in four characters but in no integer.
        return QString::number(std::nearbyint(gal), 'f', 0) + QStringLiteral("gal");
    }
    return FormatFixed(gal, 1, 2) + QStringLiteral("gal");
}

void buildKMMItems(QString rest, ItemValues &items, const ComposeContext &context) {
    items.append(QStringLiteral("ToolType"), nextField(rest));
    // Read once, so the date-and-time item and the time item cannot fall on different seconds.
    const QDateTime now = context.clock.now();
    items.append(QStringLiteral("現在日時"), FormatDateTime(now));
    items.append(QStringLiteral("現在時間"), FormatTime(now));
    items.append(QStringLiteral("検出時刻"), FormatTime(StrToDateTimeEx2(nextField(rest))));
    items.append(QStringLiteral("報番号"),
                 QStringLiteral("第") + nextField(rest) + QStringLiteral("報"));
    items.append(QStringLiteral("推定震度"), nextField(rest));
    items.append(QStringLiteral("検出都道府県の数"), prefectureCount(nextField(rest)));
    items.append(QStringLiteral("検出都道府県リスト"), GetPrefListText(nextField(rest)));
    items.append(QStringLiteral("メイン画像URL"),
                 PicturePath(context.appDir, nextField(rest), LogPlace::MakeKMMList));
    AppendSeparatorTokens(items);
}

} // namespace

void MakeKMMList(const QString &record, ItemValues &items, const ComposeContext &context) {
    try {
        buildKMMItems(record, items, context);
    } catch (const std::exception &e) {
        WriteErrorLog(LogPlace::MakeKMMList, ExceptionMessage(e));
    }
}

QString GetPrefListText(const QString &groups) {
    QString result;
    // The division drops an incomplete group at the end.
    const qsizetype count = groups.size() / GroupLength;
    for (qsizetype i = 0; i < count; ++i) {
        // Reached only when a fifth group exists: 30 characters give four entries and "…", 24 give
        // four entries alone.
        if (i == MaxListedGroups) {
            result += QStringLiteral("…");
            break;
        }
        // "220325" splits into code "22" and acceleration "0325", which reads "325gal".
        const QString group = groups.mid(i * GroupLength, GroupLength);
        if (i > 0)
            result += QLatin1Char(',');
        result += PrefectureName(group.left(2)) + QLatin1Char(' ') + accelerationText(group.mid(2));
    }
    return result;
}
