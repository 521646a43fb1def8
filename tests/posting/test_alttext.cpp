// The words that go with a report's picture on every destination.
#include "posting/alttext.h"

#include "compose/defaults.h"
#include "compose/quakeinforecord.h"
#include "compose/tweettemplate.h"
#include "posting/recordcomposer.h"

#include <gtest/gtest.h>

namespace {

// Fields count from 0. The index must exist in the record, and the value must hold no comma, or
// all later fields would move.
QString withField(const QString &record, int index, const QString &value) {
    QStringList fields = record.split(QLatin1Char(','));
    fields[index] = value;
    return fields.join(QLatin1Char(','));
}

// Builds the line with the program's own QuakeInfoRecordLine, so the field order is not repeated
// here. Only the epicentre and the intensity code vary between the cases.
QString quakeInfo(const QString &epicentre, const QString &maxScale) {
    QuakeInfoRecord r;
    r.messageId = QStringLiteral("id-1");
    r.infoType = QStringLiteral("DetailScale");
    r.issueTime = QStringLiteral("20240101161500");
    r.originTime = QStringLiteral("20240101161000");
    r.epicentre = epicentre;
    r.magnitude = QStringLiteral("7.6");
    r.maxScale = maxScale;
    return QuakeInfoRecordLine(r);
}

TEST(AltText, DescribesEachKindOfReportFromItsRecord) {
    // The function is part of the row, so one table can cover all three kinds of record.
    struct Case {
        const char *name;
        QString (*make)(const QString &);
        QString line;
        QString expected;
    };
    const QString eew = EEWSampleRecord();
    const QString kmm = KMMSampleRecord();
    // The EEW cases change these fields: 0 the kind, 3 the final flag, 6 the origin time, 10 the
    // magnitude, 13 the maximum intensity and 17 the warning areas. Kind 1 puts 【訓練】 in front, and
    // empty areas turn 警報 into 予報. A part that can't be read is dropped together with its label:
    // an origin of "2014" removes 発生, and an intensity of one space removes 最大震度. In the same way
    // code 70 reads as 震度7, while -1 leaves the intensity out.
    const QList<Case> cases = {
        {"EEW sample: a final warning", EEWAltText, eew,
         QStringLiteral("緊急地震速報（警報） 第7報（最終報）の画像: 震央 福島県沖、M5.1、"
                        "最大震度3、発生 2014/04/13 22:49:02")},
        {"a training forecast, not final", EEWAltText,
         withField(withField(withField(eew, 0, "1"), 17, ""), 3, "0"),
         QStringLiteral("【訓練】緊急地震速報（予報） 第7報の画像: 震央 福島県沖、M5.1、"
                        "最大震度3、発生 2014/04/13 22:49:02")},
        {"unreadable origin and empty fields are left out", EEWAltText,
         withField(withField(withField(eew, 6, "2014"), 10, ""), 13, " "),
         QStringLiteral("緊急地震速報（警報） 第7報（最終報）の画像: 震央 福島県沖")},
        {"a line of one field still names its kind", EEWAltText, QStringLiteral("0"),
         QStringLiteral("緊急地震速報（予報）（最終報）の画像")},
        {"KMM sample: each prefecture once", KMMAltText, kmm,
         QStringLiteral("強震モニタの検出 第1報の画像: 検出 宮城県、岩手県、福島県、茨城県、"
                        "推定震度2.5、検出 2014/04/17 21:05:48")},
        {"unknown prefecture codes are left out", KMMAltText,
         withField(kmm, 5, QStringLiteral("990100220325")),
         QStringLiteral("強震モニタの検出 第1報の画像: 検出 宮城県、推定震度2.5、"
                        "検出 2014/04/17 21:05:48")},
        {"地震情報: its type, epicentre, magnitude, intensity, time", QuakeInfoAltText,
         quakeInfo(QStringLiteral("石川県能登地方"), QStringLiteral("70")),
         QStringLiteral("各地の震度に関する情報の画像: 震央 石川県能登地方、M7.6、最大震度7、"
                        "発生 2024/01/01 16:10:00")},
        {"地震情報 whose intensity code is no intensity", QuakeInfoAltText,
         quakeInfo(QStringLiteral("能登半島沖"), QStringLiteral("-1")),
         QStringLiteral("各地の震度に関する情報の画像: 震央 能登半島沖、M7.6、"
                        "発生 2024/01/01 16:10:00")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.make(c.line), c.expected) << c.name;
}

// A record is outside input: a hostile epicentre neither breaks the text into
// lines nor grows it beyond what every service keeps.
TEST(AltText, StaysOneLineAndWithinTheLimit) {
    // The line break comes early and the 900 characters after it are more than the limit allows,
    // so one record tests both rules.
    const QString eew =
        withField(EEWSampleRecord(), 7, QStringLiteral("沖\n") + QString(900, u'あ'));
    const QString text = EEWAltText(eew);
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    // The text fills the limit exactly and ends in the ellipsis, so the ellipsis counts towards
    // the limit.
    EXPECT_EQ(text.size(), AltTextLimit);
    EXPECT_TRUE(text.endsWith(QStringLiteral("…")));
    // The characters on both sides of the line break now touch: it was removed, not replaced by a
    // space.
    EXPECT_TRUE(text.contains(QStringLiteral("震央 沖あ")));

    // Characters of two UTF-16 units each: fewer of them fit.
    const QString emoji = QStringLiteral("\U0001F30A").repeated(600);
    const QString cut = EEWAltText(withField(EEWSampleRecord(), 7, emoji));
    // The cut must not fall inside a surrogate pair. A pair that no longer fits goes as a whole,
    // so the text may end a little short of the limit; the last check wants a complete emoji
    // before the ellipsis.
    EXPECT_LE(cut.size(), AltTextLimit);
    EXPECT_GE(cut.size(), AltTextLimit - 2);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("\U0001F30A…")));
}

TEST(AltText, ComesWithTheComposedRecordOnlyWhenItHasAPicture) {
    // The clock stands six minutes after the sample's origin time of 22:49:02, so the age of the
    // record doesn't depend on when the test runs.
    FixedClock clock{QDateTime(QDate(2014, 4, 13), QTime(22, 55, 0))};
    const ComposeContext context{clock, DefaultAreaCode,
                                 DefaultGoogleMapsURL(QStringLiteral("maps.example")),
                                 QStringLiteral("/nowhere")};
    EEWPostSettings withPicture;
    withPicture.entries = TemplateFromStored(DefaultEEWTemplateStored());
    const ComposedRecord pictured = ComposeEEWRecord(EEWSampleRecord(), withPicture, context);
    ASSERT_TRUE(pictured.tweet);
    // The composer must give the same words as a direct call with the same record, not a text of
    // its own.
    EXPECT_EQ(pictured.altText, EEWAltText(EEWSampleRecord()));

    EEWPostSettings textOnly = withPicture;
    // The picture is asked for by this template entry. With it gone and the rest kept, a tweet is
    // still composed, but both the picture and its description must be empty, since a description
    // without a picture has nothing to describe.
    textOnly.entries.removeAll(QStringLiteral("メイン画像URL"));
    const ComposedRecord plain = ComposeEEWRecord(EEWSampleRecord(), textOnly, context);
    ASSERT_TRUE(plain.tweet);
    EXPECT_TRUE(plain.tweet->picture.isEmpty());
    EXPECT_TRUE(plain.altText.isEmpty());
}

} // namespace
