/*
 * Checks how a tweet template, a list of entries, becomes tweet text and a picture path, and how
 * that list is written to one string and read back. The rendering tests share one fixed set of
 * item values, while the storage tests work on strings and lists alone.
 */
#include "compose/tweettemplate.h"

#include <gtest/gtest.h>

namespace {

// With the picture path among the values, an image entry in another spelling would leak it as text
// if it were looked up like other items.
ItemValues items() {
    ItemValues v;
    v.append(QStringLiteral("報番号"), QStringLiteral("第7報"));
    v.append(QStringLiteral("メイン画像URL"), QStringLiteral("/app/UpImages/Img0001.png"));
    v.append(QStringLiteral("EEW確度"), QStringLiteral("98%"));
    v.append(QStringLiteral("<改行>"), QStringLiteral("\r\n"));
    return v;
}

// The expected literals follow one rule: after a leading "[" the first and last characters go,
// whatever the last one is, so "[ab" leaves "a" and "[" leaves nothing.
TEST(TemplateEntries, ClassifyAndContribute) {
    struct Case {
        const char *entry;
        TemplateEntryKind kind;
        const char *text; // what the entry adds to the tweet text
    } cases[] = {
        {"[現在]", TemplateEntryKind::Literal, "現在"},
        {"[[緊急地震速報]]", TemplateEntryKind::Literal, "[緊急地震速報]"},
        {"[", TemplateEntryKind::Literal, ""},
        {"[]", TemplateEntryKind::Literal, ""},
        {"[ab", TemplateEntryKind::Literal, "a"},
        {"[a,b]", TemplateEntryKind::Literal, "a,b"},
        {"［現在］", TemplateEntryKind::ItemName, ""}, // full-width brackets mark nothing
        {"メイン画像URL", TemplateEntryKind::Image, ""},
        // Any other spelling of the image entry is no image entry, and the
        // local picture path never becomes text.
        {"メイン画像url", TemplateEntryKind::ItemName, ""},
        {"メイン画像Url", TemplateEntryKind::ItemName, ""},
        {"eew確度", TemplateEntryKind::ItemName, "98%"},
        {"<改行>", TemplateEntryKind::ItemName, "\r\n"},
        {"no such item", TemplateEntryKind::ItemName, ""},
        {"", TemplateEntryKind::ItemName, ""},
    };
    for (const Case &c : cases) {
        const QString entry = QString::fromUtf8(c.entry);
        EXPECT_EQ(ClassifyTemplateEntry(entry), c.kind) << c.entry;
        const RenderedTweet tweet = RenderTemplate({entry}, items());
        EXPECT_EQ(tweet.text, QString::fromUtf8(c.text)) << c.entry;
        EXPECT_EQ(tweet.picture.isEmpty(), c.kind != TemplateEntryKind::Image) << c.entry;
    }
}

TEST(TemplateEntries, RenderJoinsEntriesAndPicksThePicture) {
    // The image entry stands here twice, yet the path is expected once and not joined as text is.
    const RenderedTweet tweet = RenderTemplate(
        {QStringLiteral("[a]"), QStringLiteral("メイン画像URL"), QStringLiteral("報番号"),
         QStringLiteral("<改行>"), QStringLiteral("メイン画像URL"), QStringLiteral("[b]")},
        items());
    EXPECT_EQ(tweet.text, QStringLiteral("a第7報\r\nb"));
    EXPECT_EQ(tweet.picture, QStringLiteral("/app/UpImages/Img0001.png"));
    EXPECT_EQ(RenderTemplate({}, items()).text, QString());
}

TEST(StoredTemplate, RoundTripsAndSplitsAtCommasAndLineBreaks) {
    const QStringList entries = {QStringLiteral("[発生：]"), QStringLiteral("地震発生時刻"),
                                 QStringLiteral("<コンマ>"), QString(), QStringLiteral("報番号")};
    // Each entry ends with a comma, the last included. That keeps a list of one empty entry (",")
    // apart from an empty list ("").
    const QString stored = TemplateToStored(entries);
    EXPECT_EQ(stored, QStringLiteral("[発生：],地震発生時刻,<コンマ>,,報番号,"));
    EXPECT_EQ(TemplateFromStored(stored), entries);

    // Brackets do not shield a comma, so "[5,0]," gives two entries. "\r\n" is one break: taken as
    // two it would put an empty entry between a and b.
    struct Case {
        const char *stored;
        QStringList entries;
    } cases[] = {
        {"", {}},
        {",", {""}},
        {"報番号", {"報番号"}}, // no final comma: the last entry still counts
        {"[5,0],", {"[5", "0]"}},
        {"a\r\nb\nc\rd,", {"a", "b", "c", "d"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TemplateFromStored(QString::fromUtf8(c.stored)), c.entries) << c.stored;
}

// A report number already present keeps its place and is not doubled.
TEST(StoredTemplate, ReportNumberIsPutFirstWhenMissing) {
    struct Case {
        QStringList entries;
        QStringList expected;
    } cases[] = {
        {{}, {"報番号"}},
        {{"[a]", "現在時間"}, {"報番号", "[a]", "現在時間"}},
        {{"[a]", "報番号", "現在時間"}, {"[a]", "報番号", "現在時間"}},
        {{"[報番号]", "報番号 "}, {"報番号", "[報番号]", "報番号 "}}, // only the exact entry counts
    };
    for (const Case &c : cases)
        EXPECT_EQ(EnsureReportNumberEntry(c.entries), c.expected)
            << c.entries.join(',').toStdString();
}

} // namespace
