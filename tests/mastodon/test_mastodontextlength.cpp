// How long a status is to Mastodon, and cutting one to the instance's limit.
#include "mastodon/mastodontextlength.h"

#include "common/textcut.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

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

} // namespace
