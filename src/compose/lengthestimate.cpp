/*
 * Estimates a tweet's length from its template alone, adding up literal text and expected item
 * widths.
 */
#include "compose/lengthestimate.h"

#include "common/numbers.h"
#include "common/tweetlength.h"
#include "compose/tweettemplate.h"

namespace {

int entryWidth(const QString &entry, const ItemValues &widths) {
    // Literals are measured as they will be posted, without their template notation.
    if (ClassifyTemplateEntry(entry) == TemplateEntryKind::Literal)
        return CountTweetLength(LiteralText(entry));
    int width = 0;
    // An unknown name yields empty text, which is no number and adds nothing.
    if (!TryStrToInt(widths.value(entry), width))
        return 0;
    return width;
}

} // namespace

int EstimateTweetLength(const QStringList &entries, const ItemValues &widths) {
    int sum = 0;
    for (const QString &entry : entries)
        sum += entryWidth(entry, widths);
    return sum;
}

QString EstimateCaption(int length) {
    return QStringLiteral("文字数: ") + QString::number(length) + QStringLiteral(" /140");
}
