/*
 * Follows an earthquake information from a filled record to the finished tweet.
 * QuakeInfoRecordLine writes the record as one comma-separated line, and the functions under test
 * start from that line: one builds the named items, one checks that the record says enough, one
 * compares its intensity with a least scale, and the composer joins these steps with a template.
 * The tests keep three outcomes apart: a tweet, no tweet because the quake is too weak, and an
 * exception because the record lacks something essential. The last test covers the conversion
 * between intensity scale numbers and their texts.
 */
#include "compose/intensityscale.h"
#include "compose/lengthestimate.h"
#include "compose/quakeinfobuilder.h"
#include "compose/quakeinfocomposer.h"
#include "compose/quakeinfodefaults.h"
#include "compose/quakeinfoitems.h"
#include "compose/quakeinforecord.h"
#include "compose/recordfield.h"
#include "compose/tweettemplate.h"
#include "composefixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

class QuakeInfo : public ComposeTest {
protected:
    // Runs the builder alone, without the completeness check of ComposeQuakeInfoTweet. That is why
    // an unreadable origin time gives an empty item here, while composing the same record throws.
    ItemValues build(const QString &record) const {
        ItemValues items;
        MakeQuakeInfoList(record, items, context());
        return items;
    }

    // A record that passes the completeness check and reaches 5強 (scale 50). Tests change their
    // own copy of it. Expected texts depend on these values, such as 11日0時53分頃 from originTime
    // 20220811005300, so a change here has to be carried into them.
    static QuakeInfoRecord strongQuake() {
        QuakeInfoRecord r;
        r.messageId = QStringLiteral("62f3da1ff0f2c1a0d0000006");
        r.infoType = QStringLiteral("DetailScale");
        r.correction = QStringLiteral("None");
        r.issueTime = QStringLiteral("20220811005500");
        r.originTime = QStringLiteral("20220811005300");
        r.epicentre = QStringLiteral("宗谷地方北部");
        r.position = QStringLiteral("44.9N 142.1E");
        r.magnitude = QStringLiteral("5.9");
        r.depth = QStringLiteral("10");
        r.maxScale = QStringLiteral("50");
        r.domesticTsunami = QStringLiteral("None");
        r.foreignTsunami = QStringLiteral("Unknown");
        // The count is held apart from the list, because it may be larger than the number of
        // places named.
        r.placeCount = 2;
        r.places = {{QStringLiteral("北海道"), QStringLiteral("幌延町宮園")},
                    {QStringLiteral("北海道"), QStringLiteral("中川町中川")}};
        return r;
    }

    QStringList defaultTemplate() const {
        return TemplateFromStored(DefaultQuakeInfoTemplateStored());
    }
};

TEST_F(QuakeInfo, TheSampleGivesEveryItemInTableOrder) {
    const ItemValues items = build(QuakeInfoSampleRecord());
    QStringList names;
    for (const ItemValues::Item &item : items.items())
        names << item.name;
    // Comparing the whole name lists catches a missing, doubled or misplaced item, so a new table
    // entry needs its builder step at the same position.
    QStringList tableNames;
    for (const ItemDefinition &item : QuakeInfoItemTable())
        tableNames << item.name;
    EXPECT_EQ(names, tableNames);
    EXPECT_EQ(items.value(QStringLiteral("情報の種類")), QStringLiteral("各地の震度に関する情報"));
    EXPECT_EQ(items.value(QStringLiteral("訂正")), QString());
    EXPECT_EQ(items.value(QStringLiteral("発表時刻")), QStringLiteral("20:57:00"));
    // The origin time is given to the minute with 頃, while the issue time above keeps its seconds.
    EXPECT_EQ(items.value(QStringLiteral("地震発生時刻")), QStringLiteral("26日20時53分頃"));
    EXPECT_EQ(items.value(QStringLiteral("震央地名")), QStringLiteral("宮古島近海"));
    EXPECT_EQ(items.value(QStringLiteral("マグニチュード")), QStringLiteral("4.0"));
    EXPECT_EQ(items.value(QStringLiteral("震源の深さ")), QStringLiteral("50km"));
    EXPECT_EQ(items.value(QStringLiteral("最大震度")), QStringLiteral("1"));
    EXPECT_EQ(items.value(QStringLiteral("最大震度の地域")),
              QStringLiteral("沖縄県：宮古島市城辺福北、宮古島市伊良部長浜"));
    EXPECT_EQ(items.value(QStringLiteral("津波")),
              QStringLiteral("この地震による津波の心配はありません。"));
    EXPECT_EQ(items.value(QStringLiteral("海外の津波")), QString());
    EXPECT_EQ(items.value(QStringLiteral("現在時間")), QStringLiteral("23:00:00"));
    EXPECT_EQ(items.value(QStringLiteral("震源地図URL")),
              QStringLiteral("https://maps.example/maps?t=k&ll=36.0,136.0&q=24.4,125.2&z=5"));
}

TEST_F(QuakeInfo, TheDefaultTemplateShowsTheKeyFactsAndTheSource) {
    // The last argument is the least scale. The record's 50 reaches 30, so a tweet must come back.
    const std::optional<ComposedTweet> tweet =
        ComposeQuakeInfoTweet(QuakeInfoRecordLine(strongQuake()), defaultTemplate(), context(), 30);
    ASSERT_TRUE(tweet);
    EXPECT_EQ(tweet->text, QStringLiteral("[地震情報]各地の震度に関する情報\r\n"
                                          "発生：11日0時53分頃\r\n"
                                          "震源：宗谷地方北部　M5.9　深さ10km\r\n"
                                          "最大震度5強\r\n"
                                          "北海道：幌延町宮園、中川町中川\r\n"
                                          "この地震による津波の心配はありません。\r\n"
                                          "出典: 気象庁"));
    EXPECT_EQ(tweet->picture, QString());
    EXPECT_LE(EstimateTweetLength(defaultTemplate(), CountBaseQuakeInfoList()), 140);
}

// What an information lacks stays empty; nothing is made up for it.
TEST_F(QuakeInfo, ItemsOfWhatTheRecordCarries) {
    // Unknown input is handled in two ways: an unknown type falls back to the general 地震情報, while
    // an unknown correction or a scale such as 35 leaves the item empty. Depth 0 is a real value
    // with its own text and must stay distinct from a missing depth.
    struct Case {
        const char *item;
        std::function<void(QuakeInfoRecord &)> change;
        const char *expected;
    } cases[] = {
        {"情報の種類", [](QuakeInfoRecord &r) { r.infoType = QStringLiteral("ScalePrompt"); },
         "震度速報"},
        {"情報の種類", [](QuakeInfoRecord &r) { r.infoType = QStringLiteral("Foreign"); },
         "遠地地震に関する情報"},
        {"情報の種類", [](QuakeInfoRecord &r) { r.infoType = QStringLiteral("Brandnew"); },
         "地震情報"},
        {"訂正", [](QuakeInfoRecord &r) { r.correction = QStringLiteral("ScaleOnly"); },
         "（訂正）"},
        {"訂正", [](QuakeInfoRecord &r) { r.correction = QStringLiteral("Unknown"); }, ""},
        {"震源の深さ", [](QuakeInfoRecord &r) { r.depth = QStringLiteral("0"); }, "ごく浅い"},
        {"震源の深さ", [](QuakeInfoRecord &r) { r.depth.clear(); }, ""},
        {"マグニチュード", [](QuakeInfoRecord &r) { r.magnitude.clear(); }, ""},
        {"震源地図URL", [](QuakeInfoRecord &r) { r.position.clear(); }, ""},
        {"最大震度", [](QuakeInfoRecord &r) { r.maxScale = QStringLiteral("45"); }, "5弱"},
        {"最大震度", [](QuakeInfoRecord &r) { r.maxScale = QStringLiteral("70"); }, "7"},
        {"最大震度", [](QuakeInfoRecord &r) { r.maxScale.clear(); }, ""},
        {"最大震度", [](QuakeInfoRecord &r) { r.maxScale = QStringLiteral("35"); }, ""},
        {"最大震度の地域",
         [](QuakeInfoRecord &r) {
             // Three places are named out of five counted, so the text ends with the remaining 5 -
             // 3 = 2. The new prefecture opens its own group after a full-width space.
             r.placeCount = 5;
             r.places.append({QStringLiteral("青森県"), QStringLiteral("むつ市金曲")});
         },
         "北海道：幌延町宮園、中川町中川　青森県：むつ市金曲　ほか2地点"},
        {"最大震度の地域",
         [](QuakeInfoRecord &r) {
             r.placeCount = 0;
             r.places.clear();
         },
         ""},
        {"津波", [](QuakeInfoRecord &r) { r.domesticTsunami = QStringLiteral("Checking"); },
         "津波の有無を調査中です。"},
        {"津波", [](QuakeInfoRecord &r) { r.domesticTsunami.clear(); }, ""},
        {"海外の津波",
         [](QuakeInfoRecord &r) { r.foreignTsunami = QStringLiteral("WarningPacific"); },
         "太平洋で津波の可能性があります。"},
        {"付加文", [](QuakeInfoRecord &r) { r.comment = QStringLiteral("大規模な噴火"); },
         "大規模な噴火"},
        {"地震発生時刻", [](QuakeInfoRecord &r) { r.originTime = QStringLiteral("2022081"); }, ""},
    };
    for (const Case &c : cases) {
        // A fresh record for each case keeps one change from leaking into the next.
        QuakeInfoRecord record = strongQuake();
        c.change(record);
        EXPECT_EQ(build(QuakeInfoRecordLine(record)).value(QString::fromUtf8(c.item)),
                  QString::fromUtf8(c.expected))
            << c.item << " -> " << c.expected;
    }
}

TEST_F(QuakeInfo, TextFromOutsideCannotSplitTheRecord) {
    QuakeInfoRecord record = strongQuake();
    record.epicentre = QStringLiteral("A,B\nC");
    record.places = {{QStringLiteral("北海道;x"), QStringLiteral("a:b,c")}};
    record.comment = QStringLiteral("one, two");
    const QString line = QuakeInfoRecordLine(record);
    // Sixteen fields give fifteen commas. A comma let through from one of the texts would raise
    // the count and shift the fields behind it.
    EXPECT_EQ(line.count(QLatin1Char(',')), 15);
    const QuakeInfoRecord back = ReadQuakeInfoRecord(line);
    // The replacement is lasting: reading gives back the full-width comma, not the original one,
    // and the line break is gone.
    EXPECT_EQ(back.epicentre, QStringLiteral("A，BC"));
    // The ; and : inside a place are widened too, so it comes back as a single place, divided
    // between prefecture and name where it was before.
    ASSERT_EQ(back.places.size(), 1);
    EXPECT_EQ(back.places[0].prefecture, QStringLiteral("北海道；x"));
    EXPECT_EQ(back.places[0].name, QStringLiteral("a：b，c"));
    EXPECT_EQ(back.comment, QStringLiteral("one， two"));
    EXPECT_EQ(RecordFieldText(QStringLiteral("a,\tb")), QStringLiteral("a，b"));
}

TEST_F(QuakeInfo, TheLeastIntensityDecides) {
    // Reaching the least scale exactly is enough, as 70 against 70 shows. A missing scale does not
    // pass, and an unreadable one fails even against 0.
    struct Case {
        const char *maxScale;
        int minScale;
        bool posted;
    } cases[] = {
        {"30", 30, true}, {"20", 30, false}, {"45", 40, true}, {"45", 50, false},
        {"70", 70, true}, {"", 10, false},   {"x", 0, false},
    };
    for (const Case &c : cases) {
        QuakeInfoRecord record = strongQuake();
        record.maxScale = QString::fromUtf8(c.maxScale);
        const QString line = QuakeInfoRecordLine(record);
        EXPECT_EQ(QuakeInfoReachesIntensity(line, c.minScale), c.posted)
            << c.maxScale << " against " << c.minScale;
        // The composer must agree with the check above. A quake below the least scale gives an
        // empty optional, not an exception.
        EXPECT_EQ(ComposeQuakeInfoTweet(line, defaultTemplate(), context(), c.minScale).has_value(),
                  c.posted);
    }
    // Without a least scale the intensity is not asked for, so even a record that has none is
    // posted. Passing 0 instead would not do the same, as the case of x shows.
    QuakeInfoRecord quiet = strongQuake();
    quiet.maxScale.clear();
    EXPECT_TRUE(ComposeQuakeInfoTweet(QuakeInfoRecordLine(quiet), defaultTemplate(), context(),
                                      std::nullopt));
}

TEST_F(QuakeInfo, ARecordWithoutTypeOrOriginIsRefusedWithItsReason) {
    QuakeInfoRecord noType = strongQuake();
    noType.infoType.clear();
    QuakeInfoRecord noOrigin = strongQuake();
    noOrigin.originTime = QStringLiteral("garbage");
    // Both records have a readable intensity and everything else they need, so the refusal can
    // only come from the cleared type or the unreadable origin time.
    for (const QuakeInfoRecord &record : {noType, noOrigin}) {
        const QString line = QuakeInfoRecordLine(record);
        EXPECT_FALSE(QuakeInfoRecordShortfall(line).isEmpty());
        EXPECT_THROW(ComposeQuakeInfoTweet(line, defaultTemplate(), context(), std::nullopt),
                     ZentrelError);
    }
    // A record of one field lacks both required values, and a single message names them together
    // in record order.
    EXPECT_EQ(QuakeInfoRecordShortfall(QStringLiteral("8")),
              QStringLiteral("地震情報 record not posted: 情報の種類 (field 2), 地震発生時刻 "
                             "(field 5) empty or unreadable"));
}

TEST(IntensityScale, NamesAndSettingTexts) {
    // The scale is ten times the intensity, with 5 and 6 each split into a lower and an upper
    // step: 45 and 50, 55 and 60. 46 has a text of its own. Other numbers give an empty text,
    // which is not the same as the "0" of scale 0.
    struct Case {
        int scale;
        const char *text;
    } cases[] = {{0, "0"},    {10, "1"},   {30, "3"},   {40, "4"}, {45, "5弱"},
                 {50, "5強"}, {55, "6弱"}, {60, "6強"}, {70, "7"}, {46, "5弱以上未入電"},
                 {-1, ""},    {35, ""},    {99, ""}};
    for (const Case &c : cases)
        EXPECT_EQ(IntensityText(c.scale), QString::fromUtf8(c.text)) << c.scale;
    // The prefix 震度 is optional and blanks around the text are ignored.
    EXPECT_EQ(IntensityScaleFromText(QStringLiteral("震度3")), 30);
    EXPECT_EQ(IntensityScaleFromText(QStringLiteral(" 5弱 ")), 45);
    EXPECT_EQ(IntensityScaleFromText(QStringLiteral("震度6強")), 60);
    EXPECT_EQ(IntensityScaleFromText(QStringLiteral("7")), 70);
    // A bare 5 does not tell 45 from 50, so no scale is returned.
    EXPECT_EQ(IntensityScaleFromText(QStringLiteral("5")), std::nullopt);
    EXPECT_EQ(IntensityScaleFromText(QStringLiteral("震度")), std::nullopt);
    // The text of 46 cannot be read back, so the two conversions are not inverses for every scale.
    EXPECT_EQ(IntensityScaleFromText(QStringLiteral("5弱以上未入電")), std::nullopt);
}

} // namespace
