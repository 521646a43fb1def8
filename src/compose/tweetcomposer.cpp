/*
 * Takes an EEW or KMM record line to a finished post: check that it says enough, build the item
 * values, then render the template with them. The EEW path also tests send conditions and puts a
 * tag before the text; both read the built items, so they have to follow MakeList. A shortfall
 * ends in an exception, a failed condition in an empty optional.
 */
#include "compose/tweetcomposer.h"

#include "common/error.h"
#include "common/numbers.h"
#include "common/recordtext.h"
#include "compose/eewbuilder.h"
#include "compose/kmmbuilder.h"
#include "compose/recordcheck.h"

namespace {

// The values equal the numbers ToolType holds, which lets reportKind cast one directly. A new kind
// also needs the range check there widened, or it would be treated as a normal report.
enum ReportKind { NormalReport = 0, TrainingReport = 1, TestReport = 2, CancelReport = 3 };

void requireSaysEnough(const QString &shortfall) {
    if (!shortfall.isEmpty())
        throw ZentrelError(shortfall);
}

ReportKind reportKind(const ItemValues &items) {
    int kind = 0;
    if (!TryStrToInt(items.value(QStringLiteral("ToolType")), kind) || kind < 0 || kind > 3)
        return NormalReport;
    return ReportKind(kind);
}

} // namespace

QString TweetTag(const ItemValues &items) {
    switch (reportKind(items)) {
    case TrainingReport:
        return QStringLiteral("【訓練】");
    case TestReport:
        return QStringLiteral("【テスト】");
    case CancelReport:
        return QStringLiteral("【キャンセル】");
    case NormalReport:
        break;
    }
    return {};
}

bool IsCancelReport(const ItemValues &items) {
    return reportKind(items) == CancelReport;
}

std::optional<ComposedTweet> ComposeEEWTweet(const QString &record, const QStringList &entries,
                                             const ComposeContext &context,
                                             const std::optional<SendConditions> &conditions) {
    requireSaysEnough(EEWRecordShortfall(record));
    ItemValues items;
    // The only line breaks in a post are the ones its template makes.
    MakeList(RemoveControlCharacters(record), items, context);
    // Stands before the cancel branch, so a cancel report is held to the conditions like the
    // others.
    if (conditions && !CheckSendCondition(items, *conditions))
        return std::nullopt;
    const QString tag = TweetTag(items);
    if (IsCancelReport(items))
        return ComposedTweet{tag, QString()};
    ComposedTweet tweet = RenderTemplate(entries, items);
    tweet.text.prepend(tag);
    return tweet;
}

ComposedTweet ComposeKMMTweet(const QString &record, const QStringList &entries,
                              const ComposeContext &context) {
    requireSaysEnough(KMMRecordShortfall(record));
    ItemValues items;
    MakeKMMList(RemoveControlCharacters(record), items, context);
    return RenderTemplate(entries, items);
}

QString OutputExampleText(const ComposedTweet &tweet) {
    return tweet.text + QStringLiteral("\r\n") + tweet.picture;
}
