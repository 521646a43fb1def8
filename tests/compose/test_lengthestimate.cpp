/*
 * Checks how the length of a tweet is estimated from its template and shown as a caption. A stored
 * template is split into entries, each entry is counted against a list of item widths, and the sum
 * becomes the caption. EEW and KMM templates need their own lists, because an item that is not in
 * the list adds nothing.
 */
#include "compose/defaults.h"
#include "compose/itemtables.h"
#include "compose/lengthestimate.h"
#include "compose/tweettemplate.h"

#include <gtest/gtest.h>

namespace {

int estimateEEW(const QStringList &entries) {
    return EstimateTweetLength(entries, CountBaseList());
}

TEST(LengthEstimate, DefaultTemplates) {
    EXPECT_EQ(EstimateCaption(estimateEEW(TemplateFromStored(DefaultEEWTemplateStored()))),
              QStringLiteral("文字数: 133 /140"));
    EXPECT_EQ(EstimateCaption(EstimateTweetLength(TemplateFromStored(DefaultKMMTemplateStored()),
                                                  CountBaseKMMList())),
              QStringLiteral("文字数: 131 /140"));
}

TEST(LengthEstimate, EntriesCountTheirWidthOrTheirText) {
    const QStringList base = {QStringLiteral("報番号")};
    // Every sum starts from 報番号, which counts 4. A picture URL counts 23, so two give 4 + 23 + 23
    // = 50. Bracketed text counts its length less two.
    struct Case {
        QStringList added;
        int expected;
    } cases[] = {
        {{}, 4},
        {{"[テスト]"}, 7},
        {{"<改行>"}, 5},
        {{"メイン画像URL", "震源地図URL"}, 50},
        {{"メイン画像url", "eew確度"}, 31}, // names match without case
        {{"検出都道府県リスト"}, 4},        // a KMM item is unknown to the EEW list
        {{"no such item", ""}, 4},
        {{"[]", "[", "[ab"}, 5}, // "[" adds nothing rather than taking one off
        {{"[𠮷]"}, 6},           // code units, as the service counts
    };
    for (const Case &c : cases)
        EXPECT_EQ(estimateEEW(base + c.added), c.expected) << c.added.join(',').toStdString();
}

TEST(LengthEstimate, SumsAboveTheLimitAreShownUnchanged) {
    QStringList entries;
    // Each pair is 19 for 現在日時 plus 1 for the literal, so eight pairs make 8 × 20 = 160.
    for (int i = 0; i < 8; ++i)
        entries << QStringLiteral("現在日時") << QStringLiteral("[a]");
    EXPECT_EQ(estimateEEW(entries), 160);
    EXPECT_EQ(EstimateCaption(160), QStringLiteral("文字数: 160 /140"));
}

} // namespace
