// A record line, as Vorlane hands it over, through both builders, the template
// renderer and the length estimate. The input is the record, optionally
// followed by a line break and a stored template; without one the default
// templates are used.

#include "fuzzsupport.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/recordtext.h"
#include "compose/composecontext.h"
#include "compose/defaults.h"
#include "compose/eewbuilder.h"
#include "compose/itemtables.h"
#include "compose/kmmbuilder.h"
#include "compose/lengthestimate.h"
#include "compose/recordcheck.h"
#include "compose/tweetcomposer.h"
#include "compose/tweettemplate.h"

#include "common/error.h"

#include <QDateTime>
#include <functional>

namespace {

// Every item a builder appends comes from its table, in table order; only
// the accuracy item may be missing.
bool followsTable(const ItemValues &items, const QList<ItemDefinition> &table) {
    // The index walks the items while the loop walks the table, and an entry that does not match
    // leaves it in place. With a table A, 精度, B and items A, B it goes 1, 1, 2 and ends at the
    // size. With items B, A the first entry already fails.
    qsizetype at = 0;
    for (const ItemDefinition &definition : table) {
        if (at < items.size() && items.items()[at].name == definition.name)
            ++at;
        else if (definition.name != QStringLiteral("精度"))
            return false;
    }
    // Leftover items, such as one beyond the table's end or a repeat of the last, leave the index
    // short of the size.
    return at == items.size();
}

// Whether composing throws the refusal of a record that says nothing.
bool refused(const std::function<void()> &compose) {
    // Only ZentrelError counts as a refusal; any other exception passes through to the caller.
    try {
        compose();
    } catch (const ZentrelError &) {
        return true;
    }
    return false;
}

void checkTemplate(const QStringList &entries) {
    // Compares the entry lists, not the stored text, so two stored spellings of the same list are
    // allowed.
    Require(TemplateFromStored(TemplateToStored(entries)) == entries,
            "a stored template reads back as the same entries");
    Require(EstimateTweetLength(entries, CountBaseList()) >= 0, "an EEW estimate is not negative");
    Require(EstimateTweetLength(entries, CountBaseKMMList()) >= 0,
            "a KMM estimate is not negative");
    EstimateCaption(EstimateTweetLength(entries, CountBaseList()));
}

// The builders see the record without its control characters.
bool onlyTemplateLineBreaks(const QString &text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\r') &&
            c != QLatin1Char('\n'))
            return false;
    return true;
}

void checkEEW(const QString &record, const QStringList &entries, const ComposeContext &context) {
    ItemValues items;
    // Built from the cleaned record and before the shortfall check, so the builder also meets
    // records that say too little to compose.
    MakeList(RemoveControlCharacters(record), items, context);
    Require(followsTable(items, EEWItemTable()), "MakeList appends the EEW items in table order");

    if (!EEWRecordShortfall(record).isEmpty()) {
        Require(refused([&] { ComposeEEWTweet(record, entries, context, {}); }),
                "an EEW record that says nothing is refused");
        return;
    }
    const std::optional<ComposedTweet> all = ComposeEEWTweet(record, entries, context, {});
    Require(all.has_value(), "without send conditions every record that says enough composes");
    // The items come from the separate MakeList call above, so the composer's cancel path is
    // compared with a tag worked out apart from it.
    if (IsCancelReport(items))
        Require(all->text == TweetTag(items) && all->picture.isEmpty(),
                "a cancel report is its tag alone");
    OutputExampleText(*all);

    // The magnitude switch stays on in both rounds while warningOnly changes; an empty optional
    // means the conditions held the record back, which is accepted.
    for (const bool warningOnly : {false, true}) {
        SendConditions conditions;
        conditions.warningOnly = warningOnly;
        conditions.magnitudeOn = true;
        const std::optional<ComposedTweet> passed =
            ComposeEEWTweet(record, entries, context, conditions);
        Require(!passed || (passed->text == all->text && passed->picture == all->picture),
                "send conditions only decide whether a record is posted, not its text");
    }
}

void checkKMM(const QString &record, const QStringList &entries, const ComposeContext &context) {
    ItemValues items;
    MakeKMMList(RemoveControlCharacters(record), items, context);
    Require(followsTable(items, KMMItemTable()),
            "MakeKMMList appends the KMM items in table order");
    if (!KMMRecordShortfall(record).isEmpty()) {
        Require(refused([&] { ComposeKMMTweet(record, entries, context); }),
                "a KMM record that says nothing is refused");
        return;
    }
    const ComposedTweet tweet = ComposeKMMTweet(record, entries, context);
    // Rendering the items built here must give the composer's text, which ties ComposeKMMTweet to
    // MakeKMMList and RenderTemplate with nothing added.
    Require(tweet.text == RenderTemplate(entries, items).text, "a KMM tweet is its rendered items");
    OutputExampleText(tweet);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QuietLogs();
    static const FixedClock clock(QDateTime(QDate(2014, 4, 13), QTime(18, 17, 30)));
    const ComposeContext context{clock, DefaultAreaCode,
                                 DefaultGoogleMapsURL(QStringLiteral("maps.example")),
                                 QStringLiteral("/nonexistent")};

    const QString input = FuzzText(data, size);
    // For "a,b", a line break and "T", lineEnd is 3, the record is "a,b" and the template text is
    // "T"; any later line breaks stay in the template.
    const qsizetype lineEnd = input.indexOf(QLatin1Char('\n'));
    const QString record = lineEnd < 0 ? input : input.left(lineEnd);
    const bool ownTemplate = lineEnd >= 0;
    const QStringList eewTemplate =
        TemplateFromStored(ownTemplate ? input.mid(lineEnd + 1) : DefaultEEWTemplateStored());
    // A template from the input serves both composers; only the defaults differ.
    const QStringList kmmTemplate =
        ownTemplate ? eewTemplate : TemplateFromStored(DefaultKMMTemplateStored());

    checkTemplate(eewTemplate);
    checkEEW(record, eewTemplate, context);
    checkKMM(record, kmmTemplate, context);
    // Only the default templates are held to this rule, because a template from the input is
    // arbitrary text.
    if (!ownTemplate) {
        try {
            // The optional is dereferenced without a test: with empty conditions checkEEW has
            // already required a value, and a refused record throws before the arrow is reached.
            Require(onlyTemplateLineBreaks(ComposeEEWTweet(record, eewTemplate, context, {})->text),
                    "an EEW tweet holds no control character but the template's line breaks");
            Require(onlyTemplateLineBreaks(ComposeKMMTweet(record, kmmTemplate, context).text),
                    "a KMM tweet holds no control character but the template's line breaks");
        } catch (const ZentrelError &) {
            // A record that says too little is refused with its reason: a result, not a fault.
        }
    }
    return 0;
}
