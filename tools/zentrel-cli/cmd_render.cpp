// render / estimate: try a template on a record, or estimate its length,
// exactly as the options window's output example and caption would.
#include "cliargs.h"

#include "common/clock.h"
#include "common/numbers.h"
#include "common/userfolders.h"
#include "compose/defaults.h"
#include "compose/eewbuilder.h"
#include "compose/itemtables.h"
#include "compose/kmmbuilder.h"
#include "compose/lengthestimate.h"
#include "compose/recordcheck.h"
#include "compose/sendcondition.h"
#include "compose/tweetcomposer.h"
#include "compose/tweettemplate.h"

#include <QDateTime>
#include <cstdio>
#include <optional>

namespace {

enum class RecordKind { EEW, KMM };

// Takes the kind from the single positional argument. The comparison is case-sensitive, so "EEW"
// is refused, as is a second positional.
RecordKind kindArgument(const CliArgs &args) {
    if (args.positional().size() != 1)
        throw UsageError(QStringLiteral("expects exactly one of eew, kmm"));
    const QString kind = args.positional().first();
    if (kind == QLatin1String("eew"))
        return RecordKind::EEW;
    if (kind == QLatin1String("kmm"))
        return RecordKind::KMM;
    throw UsageError(QStringLiteral("unknown kind ") + kind + QStringLiteral(" (eew or kmm)"));
}

QStringList templateArgument(const CliArgs &args, RecordKind kind) {
    // Tests for presence, not for content: an empty --template is used as given and does not fall
    // back to the default of the kind.
    if (args.has(QStringLiteral("--template")))
        return TemplateFromStored(args.value(QStringLiteral("--template")));
    return TemplateFromStored(kind == RecordKind::EEW ? DefaultEEWTemplateStored()
                                                      : DefaultKMMTemplateStored());
}

// Both bounds are allowed values. The option name serves only the error text, which is why callers
// pass it along with the text already taken from the arguments.
int intArgument(const QString &option, const QString &text, int low, int high) {
    int value = 0;
    if (!TryStrToInt(text, value) || value < low || value > high)
        throw UsageError(option + QStringLiteral(" must be a number from ") + QString::number(low) +
                         QStringLiteral(" to ") + QString::number(high));
    return value;
}

// The default area code is returned as it is; only a code from the command line is held to 0 to
// 999.
int areaArgument(const CliArgs &args) {
    if (!args.has(QStringLiteral("--area")))
        return DefaultAreaCode;
    return intArgument(QStringLiteral("--area"), args.value(QStringLiteral("--area")), 0, 999);
}

// Gives no value when --now is absent, which makes runRender use the system clock.
std::optional<QDateTime> nowArgument(const CliArgs &args) {
    if (!args.has(QStringLiteral("--now")))
        return std::nullopt;
    // The whole text must match the pattern and name a real date, read as local time: "2014-02-30
    // 10:00:00" or a missing seconds part gives an invalid value and is refused below.
    const QDateTime now = QDateTime::fromString(args.value(QStringLiteral("--now")),
                                                QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!now.isValid())
        throw UsageError(QStringLiteral("--now must look like \"2014-04-13 22:49:10\""));
    return now;
}

// "keiho=0,mag=10,magon=1,shindo=7,shindoon=0"; keys left out keep the
// settings file's defaults.
SendConditions conditionsArgument(const QString &text) {
    SendConditions c;
    // Empty parts are kept, so an empty text or a trailing comma, as in "mag=10,", yields an empty
    // key and is refused as unknown. A repeated key is not refused: in "mag=3,mag=5" the last one
    // counts, giving 5.
    for (const QString &pair : text.split(QLatin1Char(','))) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        // Takes everything after the first "=", so "mag=1=2" hands "1=2" to the number check
        // instead of quietly dropping the end.
        const QString value = pair.section(QLatin1Char('='), 1);
        const QString option = QStringLiteral("--conditions ") + key;
        if (key == QLatin1String("keiho"))
            c.warningOnly = intArgument(option, value, 0, 1) != 0;
        else if (key == QLatin1String("mag"))
            c.magnitudePosition = intArgument(option, value, 0, 18);
        else if (key == QLatin1String("magon"))
            c.magnitudeOn = intArgument(option, value, 0, 1) != 0;
        else if (key == QLatin1String("shindo"))
            c.intensityPosition = intArgument(option, value, 0, 14);
        else if (key == QLatin1String("shindoon"))
            c.intensityOn = intArgument(option, value, 0, 1) != 0;
        else
            throw UsageError(QStringLiteral("unknown --conditions key \"") + key +
                             QStringLiteral("\" (keiho, mag, magon, shindo, shindoon)"));
    }
    return c;
}

// No value means that no conditions were asked for, which differs from a SendConditions full of
// defaults: with --items, runRender then skips the check altogether. Absence is tested first, so a
// kmm call without the option passes.
std::optional<SendConditions> conditionsOption(const CliArgs &args, RecordKind kind) {
    if (!args.has(QStringLiteral("--conditions")))
        return std::nullopt;
    if (kind != RecordKind::EEW)
        throw UsageError(QStringLiteral("--conditions applies to eew records only"));
    return conditionsArgument(args.value(QStringLiteral("--conditions")));
}

QString shortfall(RecordKind kind, const QString &record) {
    return kind == RecordKind::EEW ? EEWRecordShortfall(record) : KMMRecordShortfall(record);
}

ItemValues buildItems(RecordKind kind, const QString &record, const ComposeContext &context) {
    ItemValues items;
    if (kind == RecordKind::EEW)
        MakeList(record, items, context);
    else
        MakeKMMList(record, items, context);
    return items;
}

// Conditions reach only the EEW composer. Nothing is lost for KMM, since conditionsOption has
// already refused them for that kind.
std::optional<ComposedTweet> compose(RecordKind kind, const QString &record,
                                     const QStringList &entries, const ComposeContext &context,
                                     const std::optional<SendConditions> &conditions) {
    if (kind == RecordKind::EEW)
        return ComposeEEWTweet(record, entries, context, conditions);
    return ComposeKMMTweet(record, entries, context);
}

// Reads and checks the arguments before looking at the record, so a usage error comes ahead of
// CliSaysNothing and CliFiltered. Text goes to stdout only on the paths that return CliOk; a
// filtered record ends without output, and an insufficient one puts its reason on stderr.
int runRender(const QStringList &arguments) {
    const CliArgs args(arguments,
                       {QStringLiteral("--record"), QStringLiteral("--template"),
                        QStringLiteral("--area"), QStringLiteral("--now"),
                        QStringLiteral("--maps-url"), QStringLiteral("--conditions")},
                       {QStringLiteral("--items")});
    const RecordKind kind = kindArgument(args);
    const QString record = args.required(QStringLiteral("--record"));
    const QStringList entries = templateArgument(args, kind);
    const std::optional<SendConditions> conditions = conditionsOption(args, kind);
    const std::optional<QDateTime> fixedNow = nowArgument(args);
    // Declared at function level so that it lasts as long as context, which may be given it as its
    // clock. Without --now it holds an invalid time and is not chosen.
    const FixedClock fixedClock(fixedNow.value_or(QDateTime()));
    // The cast brings the fixed clock to the base type, so both branches of the choice yield a
    // Clock and the object itself is used, not a copy.
    const ComposeContext context{
        fixedNow ? static_cast<const Clock &>(fixedClock) : Clock::system(), areaArgument(args),
        args.value(QStringLiteral("--maps-url"), DefaultGoogleMapsURL()),
        CurrentUserFolders().data};

    // Zentrel posts nothing for such a record, so neither view shows anything.
    const QString missing = shortfall(kind, record);
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "zentrel-cli render: %s\n", missing.toUtf8().constData());
        return CliSaysNothing;
    }
    if (args.has(QStringLiteral("--items"))) {
        // This path does not go through compose, so it has to test the conditions itself, and does
        // so before the first line is written.
        const ItemValues items = buildItems(kind, record, context);
        if (conditions && !CheckSendCondition(items, *conditions))
            return CliFiltered;
        for (const QString &line : items.lines())
            CliWrite(line + QLatin1Char('\n'));
        return CliOk;
    }
    // An empty result is taken as filtered by the conditions, since records lacking needed data
    // have already returned above.
    const std::optional<ComposedTweet> tweet = compose(kind, record, entries, context, conditions);
    if (!tweet)
        return CliFiltered;
    CliWrite(OutputExampleText(*tweet) + QLatin1Char('\n'));
    return CliOk;
}

// Needs no record: the base list of the kind supplies the item values against which the template
// is measured. Only --template is declared, so options of render such as --area are refused here.
int runEstimate(const QStringList &arguments) {
    const CliArgs args(arguments, {QStringLiteral("--template")}, {});
    const RecordKind kind = kindArgument(args);
    const ItemValues widths = kind == RecordKind::EEW ? CountBaseList() : CountBaseKMMList();
    CliWrite(EstimateCaption(EstimateTweetLength(templateArgument(args, kind), widths)) +
             QLatin1Char('\n'));
    return CliOk;
}

// Constructing this object adds the command to the list before main looks it up. The synopsis
// serves both the usage list and the hint after a usage error, so it must follow the options that
// runRender declares.
const CliRegistration renderCommand{
    {"render",
     "render eew|kmm --record LINE [--template STORED] [--area CODE] "
     "[--now \"YYYY-MM-DD hh:mm:ss\"] [--maps-url URL] [--items] "
     "[--conditions keiho=0,mag=10,magon=1,shindo=7,shindoon=0]",
     runRender}};
const CliRegistration estimateCommand{
    {"estimate", "estimate eew|kmm [--template STORED]", runEstimate}};

} // namespace
