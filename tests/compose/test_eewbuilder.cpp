/*
 * Checks the list of named items that MakeList builds from one earthquake report, a line of
 * comma-separated fields. The tests feed it the sample report, often with a single field replaced,
 * and compare names, order and texts. The wave countdowns also depend on the fixture's clock,
 * which some tests move, and the local warning depends on the area code in the context. MakeList
 * reports failures in the error log instead of throwing, so several tests also check that odd
 * input leaves the log empty.
 */
#include "composefixture.h"

#include "common/recordtext.h"
#include "compose/eewbuilder.h"

#include <cmath>

namespace {

class EEWBuilder : public ComposeTest {
protected:
    // The context is made anew for each build, so a clock moved by the test takes effect in the
    // next call.
    ItemValues build(const QString &record, int areaCode = DefaultAreaCode) const {
        ItemValues items;
        MakeList(record, items, context(areaCode));
        return items;
    }

    // The sample report with one field (counted from 0) replaced.
    static QString sampleWith(int field, const QString &value) {
        // Splitting keeps empty fields, so the positions stay right. The new value must not
        // contain a comma, or all later fields would shift.
        QStringList fields = EEWSampleRecord().split(QLatin1Char(','));
        fields[field] = value;
        return fields.join(QLatin1Char(','));
    }
};

TEST_F(EEWBuilder, SampleGivesEveryItemInTableOrder) {
    // Three areas are warned, yet the local warning reads "-" because DefaultAreaCode is not among
    // them. In the map URL the placeholder LatLon has become the position without its N and E.
    const QStringList expected = {
        QStringLiteral("ToolType=0"),
        QStringLiteral("地震 ID=20140413181612"),
        QStringLiteral("報番号=第7報"),
        QStringLiteral("最終報=(終)"),
        QStringLiteral("発表時刻=18:17:02"),
        QStringLiteral("受信時刻=22:48:02"),
        QStringLiteral("地震発生時刻=22:49:02"),
        QStringLiteral("震央地名=福島県沖"),
        QStringLiteral("震央コード=289"),
        QStringLiteral("震源の緯度・経度=37.30N 141.20E"),
        QStringLiteral("マグニチュード=5.1"),
        QStringLiteral("震源の深さ=60km"),
        QStringLiteral("現在地の予想震度=1.8"),
        QStringLiteral("最大震度=3"),
        QStringLiteral("P波の猶予時間=P波到達"),
        QStringLiteral("S波の猶予時間=到達"),
        QStringLiteral("精度=グリッドサーチ法（高）"),
        QStringLiteral("現在地の警報=-"),
        QStringLiteral("計算結果=正常"),
        QStringLiteral("現在日時=2014/04/13 23:00:00"),
        QStringLiteral("現在時間=23:00:00"),
        QStringLiteral(
            "震源地図URL=https://maps.example/maps?t=k&ll=36.0,136.0&q=37.30,141.20&z=5"),
        QStringLiteral("メイン画像URL=") + picture(QStringLiteral("0001")),
        QStringLiteral("<半角空白>= "),
        QStringLiteral("<全角空白>=\u3000"),
        QStringLiteral("<コンマ>=,"),
        QStringLiteral("<改行>=\r\n"),
        QStringLiteral("警報地域の数=3地域に警報"),
        QStringLiteral("EEW確度=98%"),
    };
    EXPECT_EQ(build(EEWSampleRecord()).lines(), expected);
    EXPECT_TRUE(dir.errorLogLines().isEmpty());
}

TEST_F(EEWBuilder, WaveTimesCountDownToTheRoundedArrival) {
    struct Case {
        QTime now;
        const char *p;
        const char *s;
    } cases[] = {
        // 80.5 s rounds to 80 (arrival 22:50:22), 153.2 s to 153 (22:51:35).
        {QTime(22, 49, 10), "P波到達まで72秒", "あと145秒"},
        {QTime(22, 50, 21), "P波到達まで1秒", "あと74秒"},
        {QTime(22, 50, 21, 500), "P波到達", "あと73秒"}, // under a second left reads 0
        {QTime(22, 50, 22), "P波到達", "あと73秒"},
        {QTime(22, 51, 35), "P波到達", "到達"},
        {QTime(22, 48, 0), "P波到達まで142秒", "あと215秒"}, // before the origin time
    };
    // At 22:49:10, 8 s have passed since the origin at 22:49:02, so P shows 80 - 8 = 72 and S
    // shows 153 - 8 = 145. At 22:48:00 the origin is still 62 s away, which is added instead: 80 +
    // 62 = 142. At 22:50:21.5 the fractions are cut off, so P has 0.5 s left and counts as
    // arrived, while S has 73.5 s and shows 73.
    for (const Case &c : cases) {
        clock.set(QDateTime(QDate(2014, 4, 13), c.now));
        const ItemValues items = build(EEWSampleRecord());
        EXPECT_EQ(items.value(QStringLiteral("P波の猶予時間")), QString::fromUtf8(c.p))
            << c.now.toString().toStdString();
        EXPECT_EQ(items.value(QStringLiteral("S波の猶予時間")), QString::fromUtf8(c.s))
            << c.now.toString().toStdString();
    }
}

// A travel time the countdown cannot tell reads "-", as other unknown values
// do, rather than showing the countdown's "cannot tell" number as seconds.
TEST_F(EEWBuilder, TravelTimesTheCountdownCannotTellReadDash) {
    clock.set(at(2014, 4, 13, 22, 49, 10)); // 8 s after the origin
    // The limit is a travel time of 600 s: 599.4 rounds to 599 and shows 599 - 8 = 591, while 600
    // and negative values read "-". A text that is no number gives an empty item instead. With "5"
    // the wave passed 3 s ago.
    struct Case {
        const char *travel;
        const char *p;
        const char *s;
    } cases[] = {
        {"80.5", "P波到達まで72秒", "あと72秒"},
        {"599.4", "P波到達まで591秒", "あと591秒"},
        {"5", "P波到達", "到達"},
        {"600", "-", "-"},
        {"1e9", "-", "-"},
        {"-0.1", "-", "-"},
        {"", "", ""},
        {"abc", "", ""},
    };
    for (const Case &c : cases) {
        QStringList fields = EEWSampleRecord().split(QLatin1Char(','));
        // Field 14 is the travel time of the P wave and field 15 that of the S wave.
        fields[14] = fields[15] = QString::fromUtf8(c.travel); // both waves
        const ItemValues items = build(fields.join(QLatin1Char(',')));
        EXPECT_EQ(items.value(QStringLiteral("P波の猶予時間")), QString::fromUtf8(c.p)) << c.travel;
        EXPECT_EQ(items.value(QStringLiteral("S波の猶予時間")), QString::fromUtf8(c.s)) << c.travel;
    }
    EXPECT_TRUE(dir.errorLogLines().isEmpty());
}

TEST_F(EEWBuilder, GetYuyoSecRoundsHalvesToEvenAndRefusesOddTravelTimes) {
    const DateTime origin = StrToDateTimeEx2(QStringLiteral("20140413224902"));
    clock.set(at(2014, 4, 13, 22, 49, 2));
    struct Case {
        double travel;
        int expected;
    } cases[] = {
        {80.5, 80},   {81.5, 82},   {0.4, 0},      {599.4, 599},
        {599.5, 600}, {600, 10000}, {-0.1, 10000}, {std::nan(""), 10000},
    };
    // The clock stands exactly at the origin, so the result is the rounded travel time itself.
    // 80.5 and 81.5 go to their even neighbours 80 and 82. 599.5 gives 600 and is not refused,
    // because the limit is tested before rounding. 10000 is the answer for "cannot tell".
    for (const Case &c : cases)
        EXPECT_EQ(GetYuyoSec(c.travel, origin, clock), c.expected) << c.travel;
    // One second after the rounded arrival the result is -1, so callers must take negative numbers
    // as arrived, not as an error.
    clock.advanceSecs(81);
    EXPECT_EQ(GetYuyoSec(80.5, origin, clock), -1);

    // An origin far in the future saturates instead of wrapping around.
    const DateTime farOrigin = StrToDateTimeEx2(QStringLiteral("99991231235959"));
    // The year 9999 lies about 250 thousand million seconds ahead, far beyond the largest int of
    // about 2.1 thousand million.
    EXPECT_EQ(GetYuyoSec(10, farOrigin, clock), std::numeric_limits<int>::max());
}

// Field 3 marks a report as not final only when it is exactly "0", so an empty field and "00" both
// read as final. Field 17 is a row of three-digit area codes, and only whole codes count: "35"
// holds none and gives the forecast text, while "100350" and "1003501" both hold two.
TEST_F(EEWBuilder, FieldCases) {
    struct Case {
        int field;
        const char *value;
        const char *item;
        const char *expected;
    } cases[] = {
        {2, "", "報番号", "第報"},
        {3, "", "最終報", "(終)"},
        {3, "0", "最終報", ""},
        {3, "00", "最終報", "(終)"},
        {3, "1", "最終報", "(終)"},
        {4, "20141313224902", "発表時刻", "00:00:00"},
        {11, "", "震源の深さ", "km"},
        {9, "", "震源地図URL", ""},
        {19, "", "メイン画像URL", ""},
        {14, "abc", "P波の猶予時間", ""},
        {16, "4", "精度", "レベル法（低）"},
        {16, "3", "精度", "キャンセル報"},
        {17, "", "現在地の警報", "-"},
        {17, "", "警報地域の数", "予報"},
        {17, "35", "警報地域の数", "予報"},
        {17, "100350", "現在地の警報", "警報"},
        {17, "100350", "警報地域の数", "2地域に警報"},
        {17, "1003501", "警報地域の数", "2地域に警報"},
        {18, "", "現在地の予想震度", "-"},
        {18, "", "P波の猶予時間", "-"},
        {18, "", "S波の猶予時間", "-"},
        {18, "異常", "現在地の予想震度", "-"},
        {18, "計算は正常終了", "現在地の予想震度", "1.8"},
        {20, "0", "EEW確度", "-"},
        {20, "", "EEW確度", "-"},
        {20, "abc", "EEW確度", "-"},
        {20, "-5", "EEW確度", "-"},
        {20, "75", "EEW確度", "75%"},
    };
    // Field 18 needs only to contain 正常 for the local intensity to be shown. When it is empty, the
    // intensity and both countdowns read "-". Field 20 gets its percent sign only for a number
    // above zero.
    for (const Case &c : cases) {
        const ItemValues items = build(sampleWith(c.field, QString::fromUtf8(c.value)));
        EXPECT_EQ(items.value(QString::fromUtf8(c.item)), QString::fromUtf8(c.expected))
            << "field " << c.field << " = '" << c.value << "', item " << c.item;
    }
}

TEST_F(EEWBuilder, InvalidAccuracyAddsNoLineSoTheRestMovesUp) {
    for (const char *accuracy : {"5", "", "-1", "x"}) {
        const ItemValues items = build(sampleWith(16, QString::fromUtf8(accuracy)));
        // The full sample gives 29 items, with 精度 at index 16. Without it 28 remain and 現在地の警報
        // takes that index, so code that reads items by a fixed position would be off by one from
        // there on.
        EXPECT_EQ(items.size(), 28) << accuracy;
        EXPECT_FALSE(items.contains(QStringLiteral("精度"))) << accuracy;
        EXPECT_EQ(items.items()[16].name, QStringLiteral("現在地の警報")) << accuracy;
        // The validity test still finds 計算結果.
        EXPECT_EQ(items.value(QStringLiteral("現在地の予想震度")), QStringLiteral("1.8"));
    }
}

// An origin that cannot be read shows as midnight, but nothing can be counted from it, so the
// countdowns are empty rather than "-".
TEST_F(EEWBuilder, UnreadableOriginLeavesTheWaveTimesEmpty) {
    const ItemValues items = build(sampleWith(6, QStringLiteral("2014")));
    EXPECT_EQ(items.value(QStringLiteral("地震発生時刻")), QStringLiteral("00:00:00"));
    EXPECT_EQ(items.value(QStringLiteral("P波の猶予時間")), QString());
    EXPECT_EQ(items.value(QStringLiteral("S波の猶予時間")), QString());
}

// Missing fields are read as empty ones. Fixed parts such as 第, 報 and km still appear, the final
// mark is set because the field is not "0", and the items taken from the clock are filled as
// usual. 精度 is left out, as for any invalid accuracy.
TEST_F(EEWBuilder, KindFieldAloneGivesTheEmptyFieldValues) {
    const ItemValues items = build(QStringLiteral("0"));
    const QStringList expected = {
        QStringLiteral("ToolType=0"),
        QStringLiteral("地震 ID="),
        QStringLiteral("報番号=第報"),
        QStringLiteral("最終報=(終)"),
        QStringLiteral("発表時刻=00:00:00"),
        QStringLiteral("受信時刻=00:00:00"),
        QStringLiteral("地震発生時刻=00:00:00"),
        QStringLiteral("震央地名="),
        QStringLiteral("震央コード="),
        QStringLiteral("震源の緯度・経度="),
        QStringLiteral("マグニチュード="),
        QStringLiteral("震源の深さ=km"),
        QStringLiteral("現在地の予想震度=-"),
        QStringLiteral("最大震度="),
        QStringLiteral("P波の猶予時間=-"),
        QStringLiteral("S波の猶予時間=-"),
        QStringLiteral("現在地の警報=-"),
        QStringLiteral("計算結果="),
        QStringLiteral("現在日時=2014/04/13 23:00:00"),
        QStringLiteral("現在時間=23:00:00"),
        QStringLiteral("震源地図URL="),
        QStringLiteral("メイン画像URL="),
        QStringLiteral("<半角空白>= "),
        QStringLiteral("<全角空白>=\u3000"),
        QStringLiteral("<コンマ>=,"),
        QStringLiteral("<改行>=\r\n"),
        QStringLiteral("警報地域の数=予報"),
        QStringLiteral("EEW確度=-"),
    };
    EXPECT_EQ(items.lines(), expected);
    EXPECT_TRUE(dir.errorLogLines().isEmpty());
}

// Surplus fields at the end change no item and cause no failure.
TEST_F(EEWBuilder, FieldsBeyondTheLayoutAreIgnored) {
    EXPECT_EQ(build(EEWSampleRecord() + QStringLiteral(",extra,fields")).lines(),
              build(EEWSampleRecord()).lines());
}

TEST_F(EEWBuilder, KeihoExistsComparesThreeCharacterPieces) {
    struct Case {
        const char *areas;
        int area;
        bool expected;
    } cases[] = {
        {"", 350, false},      {"100350", 350, true}, {"123456789", 350, false},
        {"1234", 4, true},                         // the short last piece "4" matches
        {"350", 35, false},    {"035", 35, false}, // no prefixes, no leading zeros
        {"000", 0, false},     {"0", 0, true},        {"999", 999, true},
        {"012350", 350, true}, {"0123", 123, false},
    };
    // The text is cut from the left into pieces of three, and each is compared with the area
    // number written without padding. "0123" gives "012" and "3", so 123 is not found although its
    // digits stand in the text. For the same reason "035" does not match 35, nor "000" the area 0.
    for (const Case &c : cases)
        EXPECT_EQ(KeihoExists(QString::fromUtf8(c.areas), c.area), c.expected)
            << c.areas << " / " << c.area;
}

// The field lists the areas 100 and 350. Either one triggers the warning wherever it stands in the
// list, and 351 does not.
TEST_F(EEWBuilder, CurrentAreaCodeDecidesTheWarningItem) {
    const QString record = sampleWith(17, QStringLiteral("100350"));
    EXPECT_EQ(build(record, 350).value(QStringLiteral("現在地の警報")), QStringLiteral("警報"));
    EXPECT_EQ(build(record, 100).value(QStringLiteral("現在地の警報")), QStringLiteral("警報"));
    EXPECT_EQ(build(record, 351).value(QStringLiteral("現在地の警報")), QStringLiteral("-"));
}

TEST_F(EEWBuilder, GetLatLonMakesThePositionFitForTheMapUrl) {
    struct Case {
        const char *position;
        const char *expected;
    } cases[] = {
        {"37.30N 141.20E", "37.30,141.20"},
        {"位置:37.30n 141.20e", "37.30,141.20"},
        {"", ""},
        {"NE", ""},
    };
    // The direction letters are dropped in either case, and so is the label in front, while the
    // blank between the two numbers becomes the comma the map URL needs.
    for (const Case &c : cases)
        EXPECT_EQ(GetLatLon(QString::fromUtf8(c.position)), QString::fromUtf8(c.expected))
            << c.position;

    ComposeContext ctx = context();
    // The placeholder is found regardless of case, and each occurrence is replaced, not just the
    // first.
    ctx.mapsUrl = QStringLiteral("https://m.example/?a=latlon&b=LATLON");
    ItemValues items;
    MakeList(EEWSampleRecord(), items, ctx);
    EXPECT_EQ(items.value(QStringLiteral("震源地図URL")),
              QStringLiteral("https://m.example/?a=37.30,141.20&b=37.30,141.20"));
    // A position that turns into nothing gives no URL.
    EXPECT_EQ(build(sampleWith(9, QStringLiteral("NE"))).value(QStringLiteral("震源地図URL")),
              QString());
}

TEST_F(EEWBuilder, FailuresAreLoggedUnderTheirPlacesAndKeepTheItemsSoFar) {
    const FailingClock failing;
    const ComposeContext ctx{failing, DefaultAreaCode, QString(), dir.path()};
    ItemValues items;
    MakeList(EEWSampleRecord(), items, ctx);
    // Both waves fall back to "cannot tell"; the clock items stop the build.
    EXPECT_EQ(items.value(QStringLiteral("P波の猶予時間")), QStringLiteral("-"));
    EXPECT_EQ(items.value(QStringLiteral("S波の猶予時間")), QStringLiteral("-"));
    // 計算結果 stands just before 現在日時, the first item that is the current time itself, so it is the
    // last one added.
    EXPECT_EQ(items.items().last().name, QStringLiteral("計算結果"));
    // The failure of each wave is caught on its own and lets the build go on, which gives two
    // lines. The third comes from the clock items and ends the build.
    EXPECT_EQ(logPlaces(dir.errorLogLines()),
              (QStringList{QStringLiteral("TOptionsForm.MakeList.GetYuyoSec"),
                           QStringLiteral("TOptionsForm.MakeList.GetYuyoSec"),
                           QStringLiteral("TOptionsForm.MakeList")}));
    EXPECT_TRUE(dir.errorLogLines().last().endsWith(QStringLiteral(":clock unavailable")));
}

} // namespace
