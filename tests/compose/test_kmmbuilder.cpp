/*
 * Checks the list of named items that MakeKMMList builds from a detection record, and the text
 * that GetPrefListText makes of its packed prefecture groups. The builder tests run on the
 * fixture's clock and error log, while the list text depends on its argument alone and is tested
 * without them. A failure ends the build but keeps the items added before it.
 */
#include "composefixture.h"

#include "compose/kmmbuilder.h"

namespace {

class KMMBuilder : public ComposeTest {
protected:
    ItemValues build(const QString &record) const {
        ItemValues items;
        MakeKMMList(record, items, context());
        return items;
    }
};

TEST_F(KMMBuilder, SampleGivesEveryItemInTableOrder) {
    clock.set(at(2014, 4, 17, 21, 6, 0));
    // Seven prefectures were detected, but the list names four of them and ends in "…".
    const QStringList expected = {
        QStringLiteral("ToolType=5"),
        QStringLiteral("現在日時=2014/04/17 21:06:00"),
        QStringLiteral("現在時間=21:06:00"),
        QStringLiteral("検出時刻=21:05:48"),
        QStringLiteral("報番号=第1報"),
        QStringLiteral("推定震度=2.5"),
        QStringLiteral("検出都道府県の数=7"),
        QStringLiteral(
            "検出都道府県リスト=宮城県 325gal,岩手県 154gal,福島県 83.0gal,茨城県 3.0gal…"),
        QStringLiteral("メイン画像URL=") + picture(QStringLiteral("0001")),
        QStringLiteral("<半角空白>= "),
        QStringLiteral("<全角空白>=\u3000"),
        QStringLiteral("<コンマ>=,"),
        QStringLiteral("<改行>=\r\n"),
    };
    EXPECT_EQ(build(KMMSampleRecord()).lines(), expected);
    EXPECT_TRUE(dir.errorLogLines().isEmpty());
}

TEST_F(KMMBuilder, KindFieldAloneGivesTheEmptyFieldValues) {
    const ItemValues items = build(QStringLiteral("5"));
    // A record without its other fields still gives all 13 items, so their positions stay the
    // same.
    EXPECT_EQ(items.size(), 13);
    EXPECT_EQ(items.value(QStringLiteral("検出時刻")), QStringLiteral("00:00:00"));
    EXPECT_EQ(items.value(QStringLiteral("報番号")), QStringLiteral("第報"));
    EXPECT_EQ(items.value(QStringLiteral("推定震度")), QString());
    EXPECT_EQ(items.value(QStringLiteral("検出都道府県の数")), QStringLiteral("0"));
    EXPECT_EQ(items.value(QStringLiteral("検出都道府県リスト")), QString());
    EXPECT_EQ(items.value(QStringLiteral("メイン画像URL")), QString());
    EXPECT_TRUE(dir.errorLogLines().isEmpty());
}

TEST_F(KMMBuilder, PrefectureCountDropsOneLeadingZero) {
    struct Case {
        const char *field;
        const char *expected;
    } cases[] = {{"07", "7"}, {"0", "0"}, {"12", "12"}, {"012", "2"}, {"", "0"}, {"7", "7"}};
    for (const Case &c : cases) {
        // The record carries one group each time, whatever the count field says: the number comes
        // from that field and not from counting groups.
        const QString record = QStringLiteral("5,20140417210548,1,2.5,") +
                               QString::fromUtf8(c.field) + QStringLiteral(",220325,0001");
        EXPECT_EQ(build(record).value(QStringLiteral("検出都道府県の数")),
                  QString::fromUtf8(c.expected))
            << c.field;
    }
}

TEST(GetPrefListText, ListsUpToFourGroupsThenAnEllipsis) {
    struct Case {
        const char *groups;
        const char *expected;
    } cases[] = {
        {"", ""},
        {"22032", ""}, // a tail shorter than a group is ignored
        {"220325", "宮城県 325gal"},
        {"2203252101542500833000", "宮城県 325gal,岩手県 154gal,福島県 83.0gal"},
        {"220325210154250083300003", "宮城県 325gal,岩手県 154gal,福島県 83.0gal,茨城県 3.0gal"},
        {"220325210154250083300003220325",
         "宮城県 325gal,岩手県 154gal,福島県 83.0gal,茨城県 3.0gal…"},
        // 40 characters: six groups and a 4-character tail.
        {"2203252101542500833000032203252203251234",
         "宮城県 325gal,岩手県 154gal,福島県 83.0gal,茨城県 3.0gal…"},
        {"990012", " 12.0gal"}, // unknown code: empty name, then the blank
    };
    // A group has six characters, two for the prefecture code and four for the acceleration:
    // "220325" is code 22 with 0325, which gives "宮城県 325gal". 22 characters make three groups and
    // a tail of four, which is dropped. The ellipsis needs a complete fifth group, so 24
    // characters end without it and 30 with it.
    for (const Case &c : cases)
        EXPECT_EQ(GetPrefListText(QString::fromUtf8(c.groups)), QString::fromUtf8(c.expected))
            << c.groups;
}

TEST(GetPrefListText, AccelerationsAreRoundedOrWrittenWithOneDecimal) {
    struct Case {
        const char *part;
        const char *expected;
    } cases[] = {
        {"0003", "3.0gal"},  {"0099", "99.0gal"},
        {"0100", "100gal"},  {"12.5", "12.5gal"},
        {"9.95", "10.0gal"}, {"0.05", "0.1gal"},
        {"100.", "100gal"},  {"1e20", "100000000000000000000gal"},
        {"abcd", "-"},       {"    ", "-"},
        {"-001", "-1.0gal"},
    };
    // Values below 100 get one decimal and those from 100 on none, so "0099" gives 99.0 and "0100"
    // gives 100. The part is read as a general number, which is why "12.5", "1e20" and "-001"
    // work. Letters or blanks give "-" without a unit, and the prefecture name stays.
    for (const Case &c : cases) {
        // Only the first four characters after the code belong to the group.
        const QString group = QStringLiteral("22") + QString::fromUtf8(c.part).left(4);
        EXPECT_EQ(GetPrefListText(group), QStringLiteral("宮城県 ") + QString::fromUtf8(c.expected))
            << c.part;
    }
}

TEST_F(KMMBuilder, FailuresAreLoggedUnderMakeKMMListAndKeepTheItemsSoFar) {
    const FailingClock failing;
    const ComposeContext ctx{failing, DefaultAreaCode, QString(), dir.path()};
    ItemValues items;
    MakeKMMList(KMMSampleRecord(), items, ctx);
    // The second item is already the current time, so only ToolType comes before the failure. It
    // is logged once, as no other step here catches it first.
    EXPECT_EQ(items.lines(), QStringList{QStringLiteral("ToolType=5")});
    EXPECT_EQ(logPlaces(dir.errorLogLines()),
              QStringList{QStringLiteral("TOptionsForm.MakeKMMList")});
}

} // namespace
