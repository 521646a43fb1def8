// Telling the status Zentrel sent among those the instance lists.
#include "mastodon/mastodonstatusmatch.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The time of the first attempt in UTC, kept to the millisecond because the boundary cases below
// differ from it by a single one.
const QDateTime Sent =
    QDateTime::fromString(QStringLiteral("2024-01-01T07:15:30.000Z"), Qt::ISODateWithMs);

// The default time is 1.25 s after Sent, so a test that leaves it out turns on the content alone.
QJsonObject status(const QString &content, const QString &createdAt = "2024-01-01T07:15:31.250Z") {
    return {{QStringLiteral("id"), QStringLiteral("111")},
            {QStringLiteral("content"), content},
            {QStringLiteral("created_at"), createdAt}};
}

TEST(MastodonStatusMatch, TheContentIsComparedAsAReaderSeesIt) {
    struct Case {
        const char *name;
        QString content;
        QString text;
        bool same;
    };
    for (const Case &c : {
             Case{"line breaks and paragraphs",
                  "<p>緊急地震速報 第1報<br />震源：石川県能登地方</p><p>出典: 気象庁</p>",
                  "緊急地震速報 第1報\n震源：石川県能登地方\n\n出典: 気象庁", true},
             Case{"a link shown shortened",
                  "<p>地図 <a href=\"https://example.jp/map/20240101161010\" rel=\"nofollow\">"
                  "<span class=\"invisible\">https://</span><span class=\"ellipsis\">example.jp/"
                  "map/2024</span><span class=\"invisible\">0101161010</span></a></p>",
                  "地図 https://example.jp/map/20240101161010", true},
             Case{"character references",
                  "<p>A &amp; B &lt;c&gt; &#39;d&#39; &quot;e&quot; &#x2192; &unknown;</p>",
                  "A & B <c> 'd' \"e\" → &unknown;", true},
             Case{"another report", "<p>緊急地震速報 第2報</p>", "緊急地震速報 第1報", false},
             Case{"a longer text", "<p>緊急地震速報 第1報 続き</p>", "緊急地震速報 第1報", false},
             Case{"empty", "", "", false},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSentStatus(status(c.content), c.text, Sent), c.same);
    }
}

TEST(MastodonStatusMatch, AStatusMadeBeforeTheFirstAttemptOrWithoutATimeIsAnother) {
    const QString content = QStringLiteral("<p>Zentrel のテスト投稿です。</p>");
    const QString text = QStringLiteral("Zentrel のテスト投稿です。");
    // The bound is inclusive: a status made at Sent itself matches, one made a millisecond before
    // does not.
    EXPECT_TRUE(IsSentStatus(status(content, "2024-01-01T07:15:30.000Z"), text, Sent));
    EXPECT_FALSE(IsSentStatus(status(content, "2024-01-01T07:15:29.999Z"), text, Sent));
    // An empty created_at and one that is no date both refuse the match, although the content is
    // equal.
    EXPECT_FALSE(IsSentStatus(status(content, ""), text, Sent));
    EXPECT_FALSE(IsSentStatus(status(content, "yesterday"), text, Sent));
}

} // namespace
