#include "posting/recordcomposer.h"

#include "common/error.h"
#include "common/logfile.h"
#include "common/logplaces.h"

#include <QStringList>

namespace {

// Field 1 is the earthquake id, field 2 the report number, in both kinds.
void takeIdentity(const QString &line, ComposedRecord &record) {
    const QStringList fields = line.split(QLatin1Char(','));
    record.eventId = fields.value(1);
    record.reportNumber = fields.value(2);
}

} // namespace

ComposedRecord ComposeEEWRecord(const QString &line, const EEWPostSettings &settings,
                                const ComposeContext &context) {
    ComposedRecord record;
    record.kind = ReportKind::Eew;
    takeIdentity(line, record);
    if (!settings.enabled)
        return record;
    try {
        std::optional<SendConditions> conditions;
        if (settings.conditionsOn)
            conditions = settings.conditions;
        record.tweet = ComposeEEWTweet(line, settings.entries, context, conditions);
    } catch (const std::exception &e) {
        WriteErrorLog(LogPlace::PostTweet, ExceptionMessage(e));
    }
    return record;
}

ComposedRecord ComposeKMMRecord(const QString &line, const KMMPostSettings &settings,
                                const ComposeContext &context) {
    ComposedRecord record;
    record.kind = ReportKind::Kmm;
    takeIdentity(line, record);
    if (!settings.enabled)
        return record;
    try {
        record.tweet = ComposeKMMTweet(line, settings.entries, context);
        record.panelOnly = settings.logOnly;
    } catch (const std::exception &e) {
        WriteErrorLog(LogPlace::PostTweet, ExceptionMessage(e));
    }
    return record;
}

std::optional<QString> OutputExample(const ComposedRecord &record) {
    if (!record.tweet)
        return std::nullopt;
    return OutputExampleText(*record.tweet);
}

RecordRoute RouteOf(const ComposedRecord &record) {
    if (!record.tweet)
        return RecordRoute::Nowhere;
    if (record.panelOnly)
        return RecordRoute::Panel;
    return record.tweet->text.isEmpty() ? RecordRoute::Nowhere : RecordRoute::Destinations;
}
