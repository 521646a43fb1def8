/*
 * Turns an earthquake record line into a post in three steps: throw when the type or a readable
 * origin time is lacking, return nothing when the wanted intensity is not reached, then build the
 * items and render the template. The shortfall check comes first, so an incomplete record throws
 * even where the intensity filter would have dropped it.
 */
#include "compose/quakeinfocomposer.h"

#include "common/error.h"
#include "common/numbers.h"
#include "common/recordtext.h"
#include "compose/quakeinfobuilder.h"
#include "compose/quakeinforecord.h"

bool QuakeInfoReachesIntensity(const QString &record, int minScale) {
    int scale = 0;
    // Codes compare as plain numbers: with minScale 30, a record holding 50 passes and one holding
    // 20 does not.
    return TryStrToInt(ReadQuakeInfoRecord(record).maxScale, scale) && scale >= minScale;
}

QString QuakeInfoRecordShortfall(const QString &record) {
    const QuakeInfoRecord info = ReadQuakeInfoRecord(record);
    QStringList missing;
    if (info.infoType.isEmpty())
        missing << QStringLiteral("情報の種類 (field 2)");
    if (!IsTimeStamp(info.originTime))
        missing << QStringLiteral("地震発生時刻 (field 5)");
    if (missing.isEmpty())
        return {};
    return QStringLiteral("地震情報 record not posted: ") + missing.join(QStringLiteral(", ")) +
           QStringLiteral(" empty or unreadable");
}

std::optional<ComposedTweet> ComposeQuakeInfoTweet(const QString &record,
                                                   const QStringList &entries,
                                                   const ComposeContext &context,
                                                   std::optional<int> minScale) {
    const QString shortfall = QuakeInfoRecordShortfall(record);
    if (!shortfall.isEmpty())
        throw ZentrelError(shortfall);
    if (minScale && !QuakeInfoReachesIntensity(record, *minScale))
        return std::nullopt;
    ItemValues items;
    MakeQuakeInfoList(RemoveControlCharacters(record), items, context);
    return RenderTemplate(entries, items);
}
