/*
 * Runs whole EEW and KMM records through the composers and checks the text and picture that would
 * be posted. A record is first checked for its number and time, and a shortfall ends in a
 * ZentrelError. An EEW report must then meet the send conditions, if there are any, or no tweet is
 * returned. Only after that are the items built and put into the template, with the picture kept
 * apart from the text. The shared fixture supplies the clock, the context and the directory for
 * the error log. The last test checks the text for a cancelled event separately.
 */
#include "composefixture.h"

#include "compose/canceltext.h"
#include "compose/recordcheck.h"
#include "compose/tweetcomposer.h"

namespace {

class TweetComposer : public ComposeTest {
protected:
    // Without conditions no filtering takes place, so an empty result can only come from a test
    // that passes some. An incomplete record throws instead of returning empty.
    std::optional<ComposedTweet>
    eew(const QString &record, const std::optional<SendConditions> &conditions = std::nullopt,
        const QStringList &entries = TemplateFromStored(DefaultEEWTemplateStored())) const {
        return ComposeEEWTweet(record, entries, context(), conditions);
    }
};

TEST_F(TweetComposer, EEWSampleShowsTheSevenExampleLines) {
    const std::optional<ComposedTweet> tweet = eew(EEWSampleRecord());
    ASSERT_TRUE(tweet);
    // The seventh line is the picture, which is not part of the tweet's text. OutputExampleText
    // adds it as a last line, so the text is compared with the first six only.
    const QStringList lines = {
        QStringLiteral("[緊急地震速報]23:00:00現在"),
        QStringLiteral("第7報(終)\u30003地域に警報"),
        QStringLiteral("発生\uFF1A22:49:02"),
        QStringLiteral("震源\uFF1A福島県沖\u300037.30N 141.20E\u300060km"),
        QStringLiteral("規模\uFF1AM5.1\u3000最大3"),
        QStringLiteral("予想\uFF1A1.8\u3000到達\u3000-"),
        picture(QStringLiteral("0001")),
    };
    EXPECT_EQ(OutputExampleText(*tweet), lines.join(QStringLiteral("\r\n")));
    EXPECT_EQ(tweet->text, lines.mid(0, 6).join(QStringLiteral("\r\n")));
    EXPECT_EQ(tweet->picture, picture(QStringLiteral("0001")));
}

TEST_F(TweetComposer, KMMSampleShowsTheExampleLines) {
    // The first line shows the current time, so the clock is set to a moment just after the
    // detection at 21:05:48.
    clock.set(at(2014, 4, 17, 21, 6, 0));
    const ComposedTweet tweet = ComposeKMMTweet(
        KMMSampleRecord(), TemplateFromStored(DefaultKMMTemplateStored()), context());
    const QStringList lines = {
        QStringLiteral("[強震モニタ監視]21:06:00現在"),
        QStringLiteral("第1報\u3000検出\uFF1A21:05:48"),
        QStringLiteral("推定震度\uFF1A2.5"),
        QStringLiteral("7都道府県で検出"),
        QStringLiteral("宮城県 325gal,岩手県 154gal,福島県 83.0gal,茨城県 3.0gal…"),
        picture(QStringLiteral("0001")),
    };
    EXPECT_EQ(OutputExampleText(tweet), lines.join(QStringLiteral("\r\n")));
}

TEST_F(TweetComposer, TagsByKindAndCancelIsTheTagAlone) {
    // The template asks for a number and a picture, so the cancel case shows that both are dropped
    // and only the tag remains.
    const QStringList entries = {QStringLiteral("報番号"), QStringLiteral("メイン画像URL")};
    struct Case {
        const char *kind;
        const char *text;
        bool picture;
    } cases[] = {
        {"0", "第7報", true},           {"1", "【訓練】第7報", true},
        {"2", "【テスト】第7報", true}, {"3", "【キャンセル】", false},
        {"4", "第7報", true},           {"10", "第7報", true},
        {"x", "第7報", true},           {"", "第7報", true},
    };
    for (const Case &c : cases) {
        QString record = EEWSampleRecord();
        // The sample's kind is a single character, so replacing one character swaps the whole
        // field. With "10" the field must be compared as a whole: going by its first digit would
        // add the 【訓練】 tag of kind 1.
        record.replace(0, 1, QString::fromUtf8(c.kind));
        const std::optional<ComposedTweet> tweet = eew(record, std::nullopt, entries);
        ASSERT_TRUE(tweet) << c.kind;
        EXPECT_EQ(tweet->text, QString::fromUtf8(c.text)) << c.kind;
        EXPECT_EQ(tweet->picture.isEmpty(), !c.picture) << c.kind;
    }
}

TEST_F(TweetComposer, SendConditionsFilterBeforeAnythingIsRendered) {
    // Relies on the intensity threshold being on by default. Position 3 means 1.5, which the
    // sample's 1.8 reaches.
    SendConditions intensity;
    intensity.intensityPosition = 4; // 2.0: the sample's 1.8 falls short
    EXPECT_FALSE(eew(EEWSampleRecord(), intensity));
    intensity.intensityPosition = 3;
    EXPECT_TRUE(eew(EEWSampleRecord(), intensity));

    SendConditions warningOnly;
    warningOnly.warningOnly = true;
    QString cancel = EEWSampleRecord();
    cancel.replace(0, 1, QStringLiteral("3"));
    EXPECT_FALSE(eew(cancel, warningOnly)); // even a cancel report must pass
    // With 456 in this context the sample's 現在地の警報 comes out as 警報, the exact text that
    // warningOnly asks for.
    const ComposeContext warned{clock, 456, QString(), dir.path()};
    const auto tweet =
        ComposeEEWTweet(EEWSampleRecord(), {QStringLiteral("現在地の警報")}, warned, warningOnly);
    ASSERT_TRUE(tweet);
    EXPECT_EQ(tweet->text, QStringLiteral("警報"));
}

TEST_F(TweetComposer, LiteralTemplatesGiveTheSameTextForEveryRecord) {
    const QStringList entries = {QStringLiteral("[地震です]"), QStringLiteral("<改行>"),
                                 QStringLiteral("[以上]")};
    // The second record holds just a kind, a number in field 2 and a time in field 6, the least an
    // ordinary report needs. Literal entries take nothing from the record, so the text stays the
    // same.
    for (const QString &record : {EEWSampleRecord(), QStringLiteral("0,,1,,,,20140413224902")})
        EXPECT_EQ(eew(record, std::nullopt, entries)->text, QStringLiteral("地震です\r\n以上"));
    EXPECT_EQ(ComposeKMMTweet(QStringLiteral("5,20140417210548,1"), entries, context()).text,
              QStringLiteral("地震です\r\n以上"));
}

// A record without its report number or time is refused with a message that
// says so, before anything is built, even when it would fail the conditions.
TEST_F(TweetComposer, ARecordThatSaysNothingIsRefusedWithItsShortfall) {
    const QStringList entries = {QStringLiteral("[地震です]")};
    // With the intensity threshold off as well, no condition can be met. The record must still
    // throw, not return empty, which proves that the completeness check comes first.
    SendConditions none;
    none.intensityOn = false;
    struct Case {
        QString record;
        bool kmm;
        std::optional<SendConditions> conditions;
    } cases[] = {
        {QStringLiteral("0"), false, std::nullopt},
        {QStringLiteral("4,,,,,,2014041322490x"), false, std::nullopt},
        {QStringLiteral("0"), false, none},
        {QStringLiteral("5"), true, std::nullopt},
        {QStringLiteral("5,20140417210548"), true, std::nullopt},
    };
    for (const Case &c : cases) {
        // Reaching the line after the call is itself a failure, since each of these records must
        // throw.
        try {
            if (c.kmm)
                ComposeKMMTweet(c.record, entries, context());
            else
                eew(c.record, c.conditions, entries);
            ADD_FAILURE() << "composed " << c.record.toStdString();
        } catch (const ZentrelError &e) {
            // The exception carries the same message as the separate check, so the expected text
            // is taken from there and not repeated.
            EXPECT_EQ(e.message(),
                      c.kmm ? KMMRecordShortfall(c.record) : EEWRecordShortfall(c.record));
        }
    }
    // Nothing was built, so not even the unreadable stamp reached the log.
    EXPECT_TRUE(dir.errorLogLines().isEmpty());
}

// A record with control characters in its fields (a NUL became "%00" in the
// post, a line break a line the template never made) is composed as if they
// were not there.
TEST_F(TweetComposer, ControlCharactersOfARecordNeverReachThePost) {
    // The clean tweets are made first under the same clock, because both templates show the
    // current time and could not be compared otherwise.
    const ComposedTweet cleanEEW = *eew(EEWSampleRecord());
    const QStringList kmmEntries = TemplateFromStored(DefaultKMMTemplateStored());
    const ComposedTweet cleanKMM = ComposeKMMTweet(KMMSampleRecord(), kmmEntries, context());
    // The characters come from all three groups: those below U+0020, U+007F, and the range from
    // U+0080 to U+009F.
    const char16_t controls[] = {u'\0',   u'\t',   u'\n',   u'\r',  u'\a',
                                 u'\x1b', u'\x7f', u'\x85', u'\x9f'};
    for (const char16_t c : controls) {
        SCOPED_TRACE(int(c));
        const QString control(1, QChar(c));
        // The character goes into the middle of a name, a magnitude and a picture number, and onto
        // the end of the record. If it were not removed before the fields are read, 5.1 and 0001
        // would no longer be the same values.
        QString record = EEWSampleRecord();
        record.replace(QStringLiteral("福島県沖"),
                       QStringLiteral("福島") + control + QStringLiteral("県沖"));
        record.replace(QStringLiteral(",5.1,"),
                       QStringLiteral(",5") + control + QStringLiteral(".1,"));
        record.replace(QStringLiteral(",0001,"),
                       QStringLiteral(",00") + control + QStringLiteral("01,"));
        record += control;
        ASSERT_NE(record, EEWSampleRecord());
        const std::optional<ComposedTweet> tweet = eew(record);
        ASSERT_TRUE(tweet);
        EXPECT_EQ(tweet->text, cleanEEW.text);
        EXPECT_EQ(tweet->picture, cleanEEW.picture);

        QString kmm = KMMSampleRecord();
        // The offset 2 skips the comma and the 2, so the character lands inside the number, before
        // the point of 2.5. Prepending one then does the same to the kind field.
        kmm.insert(kmm.indexOf(QStringLiteral(",2.5,")) + 2, control);
        kmm.prepend(control);
        const ComposedTweet kmmTweet = ComposeKMMTweet(kmm, kmmEntries, context());
        EXPECT_EQ(kmmTweet.text, cleanKMM.text);
    }
    EXPECT_TRUE(dir.errorLogLines().isEmpty()) << dir.errorLogLines().join('\n').toStdString();
}

} // namespace

// Every cancel names the event it withdraws, so no two read alike.
TEST(CancelText, NamesTheEventItWithdraws) {
    const QString tag = QStringLiteral("【キャンセル】");
    // The event's values are origin time, epicentre and ID, in that order. Time and epicentre are
    // used only as a pair: if either is empty, or the time is cut short like 2024010117, the ID
    // takes their place. With no ID either, the tag stands alone.
    const struct {
        CancelledEvent event;
        const char *expected;
    } cases[] = {
        {{"20240101171500", "石川県能登地方", "20240101171512"},
         "【キャンセル】2024/01/01 17:15:00 石川県能登地方"},
        {{"", "", "20240101171512"}, "【キャンセル】地震ID 20240101171512"},
        {{"20240101171500", "", "20240101171512"}, "【キャンセル】地震ID 20240101171512"},
        {{"2024010117", "石川県能登地方", "X1"}, "【キャンセル】地震ID X1"},
        {{"", "", ""}, "【キャンセル】"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CancelText(tag, c.event), QString::fromUtf8(c.expected)) << c.expected;
}
