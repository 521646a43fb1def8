/*
 * Turns one comma-separated record line into a ComposedRecord and then decides where that record
 * goes. The three Compose functions share composeRecord, which fills in the ids, stops there when
 * posting is off, and otherwise runs the caller's lambda to set the tweet. RouteOf and
 * OutputExample read only the finished record, so a missing tweet is how both learn that nothing
 * came of it.
 */
#include "posting/recordcomposer.h"

#include "common/error.h"
#include "common/logfile.h"
#include "common/logplaces.h"
#include "compose/quakeinfocomposer.h"
#include "compose/quakeinforecord.h"
#include "posting/alttext.h"

#include <QStringList>
#include <functional>

namespace {

// Field 1 is the earthquake id, field 2 the report number, in both kinds.
// compose runs only when posting is on for the kind; its failure is logged
// and leaves the record without a tweet.
using AltTextMaker = QString (*)(const QString &line);

ComposedRecord composeRecord(ReportKind kind, const QString &line, bool enabled,
                             const std::function<void(ComposedRecord &)> &compose,
                             AltTextMaker altText) {
    ComposedRecord record;
    record.kind = kind;
    const QStringList fields = line.split(QLatin1Char(','));
    // value() gives an empty string for an index past the end, so a line with too few fields
    // yields empty ids instead of an out-of-range access.
    record.eventId = fields.value(1);
    record.reportNumber = fields.value(2);
    if (!enabled)
        return record;
    try {
        compose(record);
        // Comes after compose because it needs the finished tweet. If altText throws, the tweet is
        // already set and stays; only the description remains empty.
        if (record.tweet && !record.tweet->picture.isEmpty())
            record.altText = altText(line);
    } catch (const std::exception &e) {
        WriteErrorLog(LogPlace::PostTweet, ExceptionMessage(e));
    }
    return record;
}

} // namespace

ComposedRecord ComposeEEWRecord(const QString &line, const EEWPostSettings &settings,
                                const ComposeContext &context) {
    return composeRecord(
        ReportKind::Eew, line, settings.enabled,
        [&](ComposedRecord &record) {
            std::optional<SendConditions> conditions;
            // With conditions off the optional stays empty, which is distinct from passing a
            // default SendConditions.
            if (settings.conditionsOn)
                conditions = settings.conditions;
            record.tweet = ComposeEEWTweet(line, settings.entries, context, conditions);
        },
        EEWAltText);
}

ComposedRecord ComposeKMMRecord(const QString &line, const KMMPostSettings &settings,
                                const ComposeContext &context) {
    return composeRecord(
        ReportKind::Kmm, line, settings.enabled,
        [&](ComposedRecord &record) {
            record.tweet = ComposeKMMTweet(line, settings.entries, context);
            // Set after the tweet: when composing throws, this line is skipped, but RouteOf tests
            // the tweet first and answers Nowhere either way.
            record.panelOnly = settings.logOnly;
        },
        KMMAltText);
}

ComposedRecord ComposeQuakeInfoRecord(const QString &line, const QuakeInfoPostSettings &settings,
                                      const ComposeContext &context) {
    ComposedRecord record = composeRecord(
        ReportKind::QuakeInfo, line, settings.enabled,
        [&](ComposedRecord &r) {
            r.tweet = ComposeQuakeInfoTweet(line, settings.entries, context, settings.minScale);
        },
        QuakeInfoAltText);
    // Replaces the ids composeRecord took from fields 1 and 2. It runs outside the lambda, so the
    // record carries them even when posting is off.
    const QuakeInfoRecord info = ReadQuakeInfoRecord(line);
    record.eventId = info.originTime;
    record.reportNumber = info.infoType;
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
