// How long a status is to Mastodon, and cutting one to the instance's limit.
#include "mastodon/mastodontextlength.h"

#include "common/textcut.h"
#include "mastodon/mastodoninstancelimits.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <gtest/gtest.h>

#include <limits>

namespace {

// What a URL counts as in these tests, whatever its real length. MastodonFiguresOf gives the same
// 23 when an instance names none.
constexpr int UrlLength = 23;

struct LengthCase {
    const char *name;
    QString text;
    int length;
};

TEST(MastodonTextLength, CountsGraphemesAndEveryUrlAsTwentyThree) {
    const QList<LengthCase> cases{
        {"ascii", QStringLiteral("abc"), 3},
        {"japanese", QStringLiteral("震度５強"), 4},
        {"combining mark", QStringLiteral("e\u0301x"), 2},
        {"emoji family", QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"), 1},
        {"short url", QStringLiteral("地図 https://a.jp"), 3 + UrlLength},
        {"long url", QStringLiteral("https://example.com/map/2024/01/01/171500/index.html"),
         UrlLength},
        {"two urls", QStringLiteral("http://a.jp http://b.jp"), 2 * UrlLength + 1},
    };
    for (const LengthCase &c : cases)
        EXPECT_EQ(MastodonTextLength(c.text, UrlLength), c.length) << c.name;
}

// cut says whether the text is over the limit. If it is not, the result must equal the text, with
// no ellipsis added.
struct CutCase {
    const char *name;
    QString text;
    int limit;
    bool cut;
};

TEST(MastodonTextLength, CutsToTheLimitWithAnEllipsisOnlyWhenLonger) {
    const QString eew = QStringLiteral("【緊急地震速報】石川県能登地方で地震 最大震度７ M7.6 ");
    const QList<CutCase> cases{
        {"fits", eew, 100, false},
        {"exactly the limit", QStringLiteral("あいう"), 3, false},
        {"one over", QStringLiteral("あいうえ"), 3, true},
        {"long japanese", eew.repeated(20), 500, true},
        {"short url counts more than it shows", eew + QStringLiteral("https://a.jp/m"), 40, true},
        {"emoji at the cut", QStringLiteral("ab\U0001F468\u200D\U0001F469cd"), 4, true},
        {"a URL ending the cut keeps the … as part of it", QStringLiteral("abc https://a.jp def"),
         27, true},
        {"cut inside a URL's scheme", eew + QStringLiteral("https://a.jp/m"), 37, true},
    };
    for (const CutCase &c : cases) {
        const QString result = CutToMastodonLimit(c.text, c.limit, UrlLength);
        EXPECT_LE(MastodonTextLength(result, UrlLength), c.limit) << c.name;
        if (!c.cut) {
            EXPECT_EQ(result, c.text) << c.name;
            continue;
        }
        EXPECT_TRUE(result.endsWith(QStringLiteral("…"))) << c.name;
        const QString kept = result.chopped(1);
        EXPECT_TRUE(c.text.startsWith(kept)) << c.name;
        // Nothing more would have fitted.
        const QString longer =
            CutText(c.text, TextLength(kept, TextUnit::Graphemes) + 2, TextUnit::Graphemes);
        EXPECT_GT(MastodonTextLength(longer, UrlLength), c.limit) << c.name;
    }
}

// An ellipsis directly after a URL counts as part of it: abc and a space are 4, the URL with its
// ellipsis 23, together exactly 27. Counted apart, the ellipsis would make it 28.
TEST(MastodonTextLength, AUrlThatEndsTheCutIsKeptWhole) {
    EXPECT_EQ(CutToMastodonLimit(QStringLiteral("abc https://a.jp def"), 27, UrlLength),
              QStringLiteral("abc https://a.jp…"));
}

// A hostile instance's figures neither exhaust memory nor make the cut slow:
// its time follows the text's length alone. A limit that leaves nothing of
// the text gives an empty cut.
TEST(MastodonTextLength, AnyFiguresCutALongTextInOnePass) {
    const QString text = QStringLiteral("震度５強 https://example.jp/map?id=1 ").repeated(20000);
    struct Case {
        const char *name;
        int limit;
        int urlLength;
        bool empty;
    };
    // INT_MAX for a URL tests the arithmetic: added to the five graphemes before the first URL it
    // no longer fits an int, yet the cut must still keep some text.
    for (const Case &c : {
             Case{"large limit, large URLs", 99999, 1000, false},
             Case{"URLs beyond any limit", 500, std::numeric_limits<int>::max(), false},
             Case{"limit of one", 1, 23, true},
             Case{"limit of none", 0, 23, true},
             Case{"limit of two", 2, 23, false},
         }) {
        const QString cut = CutToMastodonLimit(text, c.limit, c.urlLength);
        EXPECT_EQ(IsEmptyCut(cut), c.empty) << c.name;
        EXPECT_TRUE(cut.endsWith(QStringLiteral("…"))) << c.name;
        EXPECT_TRUE(text.startsWith(cut.chopped(1))) << c.name;
        // With a limit of 0 the cut is still the ellipsis, which counts 1, so the bound can only
        // be checked from 1 up.
        if (c.limit > 0) {
            EXPECT_LE(MastodonTextLength(cut, c.urlLength), c.limit) << c.name;
        }
    }
    EXPECT_EQ(CutToMastodonLimit(text, 2, 23), QStringLiteral("震…"));
    // White space alone before the ellipsis also makes a cut empty.
    EXPECT_TRUE(IsEmptyCut(QStringLiteral(" \n…")));
    EXPECT_FALSE(IsEmptyCut(QStringLiteral("a…")));
}

// What an instance says of its limits, each brought into its range.
TEST(MastodonInstanceFigures, AreTakenWithinSaneRanges) {
    struct Case {
        const char *name;
        const char *statuses; // the JSON of configuration.statuses
        int characterLimit;
        int urlLength;
    };
    // A max_characters of 0 or less, or one that is no number, falls back to 500, while one too
    // large becomes 100000. The URL figure is held between 0 and 1000: -1 gives 0, not the default
    // 23. 1e300 fits no 64-bit integer and still has to end at the upper bounds, not at the
    // defaults.
    for (const Case &c : {
             Case{"as Mastodon says them", R"({"max_characters": 500,
                 "characters_reserved_per_url": 23})",
                  500, 23},
             Case{"a larger instance", R"({"max_characters": 5000})", 5000, 23},
             Case{"a limit of one", R"({"max_characters": 1})", 1, 23},
             Case{"no limit at all", R"({"max_characters": 0})", 500, 23},
             Case{"a negative limit", R"({"max_characters": -7})", 500, 23},
             Case{"a URL of ten million", R"({"characters_reserved_per_url": 10000000})", 500,
                  1000},
             Case{"INT_MAX", R"({"max_characters": 2147483647,
                 "characters_reserved_per_url": 2147483647})",
                  100000, 1000},
             Case{"beyond 64 bits", R"({"max_characters": 1e300,
                 "characters_reserved_per_url": 1e300})",
                  100000, 1000},
             Case{"a negative URL", R"({"characters_reserved_per_url": -1})", 500, 0},
             Case{"text instead of numbers", R"({"max_characters": "9999",
                 "characters_reserved_per_url": "x"})",
                  500, 23},
         }) {
        const QJsonObject statuses = QJsonDocument::fromJson(QByteArray(c.statuses)).object();
        const MastodonInstanceFigures figures =
            MastodonFiguresOf({{QStringLiteral("configuration"),
                                QJsonObject{{QStringLiteral("statuses"), statuses}}}});
        EXPECT_EQ(figures.characterLimit, c.characterLimit) << c.name;
        EXPECT_EQ(figures.urlLength, c.urlLength) << c.name;
        // The figures count as known even where both values were unusable and the defaults took
        // their place.
        EXPECT_TRUE(figures.known) << c.name;
    }
    const MastodonInstanceFigures none = MastodonFiguresOf({});
    EXPECT_EQ(none.characterLimit, 500);
    EXPECT_EQ(none.urlLength, 23);
}

} // namespace
