/*
 * Feeds earthquake messages to the P2P reader and checks the comma-separated record, keys, label,
 * kind and reception time that come back. Every test starts from the example messages on disk: it
 * takes one as it stands, or a copy with a value replaced or removed, and passes it to
 * ReadP2PMessage as an object or to ReadP2PText as raw text. Good input is compared with an
 * expected record line, and for some examples that line goes on through a default template to the
 * text to be posted. Bad input has to end in a FeedMessageError that names the field at fault.
 */
#include "common/clock.h"
#include "compose/defaults.h"
#include "compose/quakeinfocomposer.h"
#include "compose/quakeinfodefaults.h"
#include "compose/tweetcomposer.h"
#include "compose/tweettemplate.h"
#include "feed/eewmessage.h"
#include "feed/feedjson.h"
#include "feed/p2pmessage.h"
#include "support/tempappdir.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// The zone in which the record's stamps are written. With Tokyo they show the same digits as the
// message: a time of 00:53:24 on 11 August becomes 20220811005324.
const QTimeZone Tokyo("Asia/Tokyo");

// The example messages of the API's documentation (tools/p2p-standin), with
// the id and reception time the server adds to those that lack them.
QList<QJsonObject> apiExamples() {
    // The path is built from the source directory given at compile time, so the working directory
    // does not matter. EXPECT is used because ASSERT cannot stand in a function that returns a
    // value. If the file cannot be opened the list is empty, and the size check in the first test
    // reports that too.
    QFile file(QStringLiteral(ZENTREL_SOURCE_DIR "/tools/p2p-standin/api-examples.jsonl"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QJsonObject> messages;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // One message per line. Blank lines are skipped as well as comments, because a newline at
        // the end of the file makes split return an empty last piece, which would otherwise count
        // as one more message.
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        QJsonObject message = QJsonDocument::fromJson(line).object();
        // Values are filled in only where they are lacking, so an example that has its own id
        // keeps it. The key test below expects this very id for the warning.
        if (!message.contains(QStringLiteral("id")))
            message[QStringLiteral("id")] = QStringLiteral("62f3d9a4f0f2c1a0d0000001");
        if (!message.contains(QStringLiteral("time")))
            message[QStringLiteral("time")] = QStringLiteral("2022/08/11 00:53:24.512");
        messages << message;
    }
    return messages;
}

// The first example with code 556. If there is none the result is an empty object, and the tests
// that build on it then fail in their comparisons.
QJsonObject warningExample() {
    for (const QJsonObject &message : apiExamples()) {
        if (message.value(QStringLiteral("code")).toInt() == 556)
            return message;
    }
    return {};
}

// A value deep in a message replaced: path "earthquake/hypocenter/magnitude".
QJsonObject with(QJsonObject message, const QString &path, const QJsonValue &value) {
    // Works down one level per call. For "earthquake/hypocenter/magnitude" it takes the object
    // under "earthquake", calls itself with "hypocenter/magnitude", then with "magnitude", and
    // puts the changed copies back on the way up. The message is passed by value, so the caller's
    // example stays as it was and can serve many cases.
    const QStringList keys = path.split(QLatin1Char('/'));
    if (keys.size() == 1) {
        // Undefined takes the key out, while QJsonValue::Null leaves the key in place with a JSON
        // null. The tests use both, as a missing field and an empty one are different input.
        if (value.isUndefined())
            message.remove(keys[0]);
        else
            message[keys[0]] = value;
        return message;
    }
    // A level that does not exist counts as an empty object here, so the path is created rather
    // than refused.
    message[keys[0]] =
        with(message.value(keys[0]).toObject(), keys.mid(1).join(QLatin1Char('/')), value);
    return message;
}

// Builds areas that share one name and differ just in their scales. The scales are doubles so that
// a case can hand over a number such as 1e300, which no int could hold.
QJsonArray areas(std::initializer_list<std::pair<double, double>> scales) {
    QJsonArray result;
    for (const auto &[from, to] : scales)
        result.append(QJsonObject{{QStringLiteral("pref"), QStringLiteral("北海道道北")},
                                  {QStringLiteral("name"), QStringLiteral("上川地方北部")},
                                  {QStringLiteral("scaleFrom"), from},
                                  {QStringLiteral("scaleTo"), to}});
    return result;
}

// Which default template a record is sent through; None is for messages of which nothing is
// posted.
enum class Template { None, Eew, QuakeInfo };

class P2PMessage : public ::testing::Test {
protected:
    // The text a record line makes through its default template.
    QString posted(Template through, const QString &line) const {
        // The template is the stored default turned back into its usable form, so these texts
        // change when the defaults change. If the composer gives no tweet, the result is an empty
        // string, which cannot equal an expected text.
        const std::optional<ComposedTweet> tweet =
            through == Template::Eew
                ? ComposeEEWTweet(line, TemplateFromStored(DefaultEEWTemplateStored()), context(),
                                  std::nullopt)
                : ComposeQuakeInfoTweet(line, TemplateFromStored(DefaultQuakeInfoTemplateStored()),
                                        context(), std::nullopt);
        return tweet ? tweet->text : QString();
    }
    // Clock and settings are fixed, so a record gives the same text on every run.
    ComposeContext context() const {
        return {clock, DefaultAreaCode, DefaultGoogleMapsURL(QStringLiteral("maps.example")),
                dir.path()};
    }

    TempAppDir dir;
    // This is the 00:54:00 in the expected warning text, 36 seconds after the reception time in
    // the message.
    FixedClock clock{QDateTime(QDate(2022, 8, 11), QTime(0, 54, 0))};
};

// Each of the API's own examples: what it becomes and what is posted of it.
TEST_F(P2PMessage, TheApiExamplesBecomeTheirRecordsAndTexts) {
    // One row per example: the code and kind it must be read as, its record, and the text made
    // from that record. An ignored message has an empty record.
    struct Expected {
        int code;
        FeedReport::Kind kind;
        const char *line;
        Template through;
        const char *posted;
    };
    // Rows are matched to the examples by position, so they must keep the order of the file, and a
    // new example needs a row at the same place. In the first row both points lie in one
    // prefecture: the record repeats its name for each, the text gives it once. Scale 10 in the
    // record reads 最大震度1 in the text.
    const QList<Expected> expected = {
        {551, FeedReport::Kind::Report,
         "8,5ee1681202add671a1e1ae39,DetailScale,None,20190826205700,20190826205300,宮古島近海,"
         "24.4N 125.2E,4.0,50,10,None,Unknown,2,沖縄県:宮古島市城辺福北;沖縄県:宮古島市伊良部長浜,",
         Template::QuakeInfo,
         "[地震情報]各地の震度に関する情報\r\n発生：26日20時53分頃\r\n"
         "震源：宮古島近海　M4.0　深さ50km\r\n最大震度1\r\n"
         "沖縄県：宮古島市城辺福北、宮古島市伊良部長浜\r\n"
         "この地震による津波の心配はありません。\r\n出典: 気象庁"},
        {552, FeedReport::Kind::Ignored, "", Template::None, ""},
        {561, FeedReport::Kind::Ignored, "", Template::None, ""},
        {555, FeedReport::Kind::Ignored, "", Template::None, ""},
        {554, FeedReport::Kind::Ignored, "", Template::None, ""},
        // Nothing for the user's own place: no forecast intensity, no wave
        // times, no claim whether the user's area is warned.
        {556, FeedReport::Kind::Report,
         "0,20220811005302,1,0,20220811005324,20220811005324,20220811005300,宗谷地方北部,,"
         "44.9N 142.1E,5.5,10,,5弱,,,,---,,,",
         Template::Eew,
         "[緊急地震速報]00:54:00現在\r\n第1報　1地域に警報\r\n発生：00:53:00\r\n"
         "震源：宗谷地方北部　44.9N 142.1E　10km\r\n規模：M5.5　最大5弱\r\n予想：-　-　-"},
    };
    const QList<QJsonObject> examples = apiExamples();
    // Must stop the test when it fails, since the loop uses the index of one list in the other.
    ASSERT_EQ(examples.size(), expected.size());
    for (qsizetype i = 0; i < examples.size(); ++i) {
        const Expected &e = expected[i];
        const FeedReport report = ReadP2PMessage(examples[i], Tokyo);
        EXPECT_EQ(report.code, e.code);
        EXPECT_EQ(report.kind, e.kind) << e.code;
        EXPECT_EQ(report.line, QString::fromUtf8(e.line)) << e.code;
        // The record just read is composed, not the expected one, so this checks reader and
        // template together.
        if (e.through != Template::None) {
            EXPECT_EQ(posted(e.through, report.line), QString::fromUtf8(e.posted)) << e.code;
        }
    }
    // The output example of 地震情報 is the API's example as the feed reads it.
    EXPECT_EQ(ReadP2PMessage(examples[0], Tokyo).line, QuakeInfoSampleRecord());
}

// The record fields of a warning, by what the message carries.
TEST_F(P2PMessage, WarningsFillOnlyWhatTheyCarry) {
    // Each case changes this one example, whose record has magnitude 5.5, depth 10 and one area of
    // 5弱. What a message does not give leaves its field empty, and the commas stay. Numbers are
    // rounded to one decimal and lose their sign to a letter: latitude -12.34 becomes 12.3S and
    // longitude -170 becomes 170.0W. A latitude of -200 empties the whole position, even though
    // the longitude is still there.
    const QJsonObject example = warningExample();
    // The forecast comes from the highest lower bound or closed upper bound. With 45 to 50, 55 to
    // 99 and -1 to -1, the 55 wins and its open end 99 adds 以上. With 40 to 99 and 45 to 50, the
    // closed 50 wins and gives 5強, so 99 itself must not be compared as a scale. The record also
    // holds three dashes per area: nine for three areas, six for two, none without areas. An
    // unknown scale still counts as an area there.
    struct Case {
        const char *why;
        QJsonObject message;
        const char *line;
    } cases[] = {
        {"a cancel is the cancel record of its event",
         with(with(with(example, QStringLiteral("cancelled"), true), QStringLiteral("earthquake"),
                   QJsonValue::Undefined),
              QStringLiteral("issue/serial"), QStringLiteral("2")),
         "3,20220811005302,2,0,20220811005324,20220811005324,,,,,,,,,,,,,,,"},
        {"an assumed hypocentre gives no magnitude and depth",
         with(example, QStringLiteral("earthquake/condition"), QStringLiteral("仮定震源要素")),
         "0,20220811005302,1,0,20220811005324,20220811005324,20220811005300,宗谷地方北部,,"
         "44.9N 142.1E,,,,5弱,,,,---,,,"},
        {"no hypocentre, no epicentre",
         with(example, QStringLiteral("earthquake/hypocenter"), QJsonValue::Null),
         "0,20220811005302,1,0,20220811005324,20220811005324,20220811005300,,,,,,,5弱,,,,---,,,"},
        {"-200 and -1 mean none",
         with(with(with(example, QStringLiteral("earthquake/hypocenter/latitude"), -200),
                   QStringLiteral("earthquake/hypocenter/depth"), -1),
              QStringLiteral("earthquake/hypocenter/magnitude"), -1),
         "0,20220811005302,1,0,20220811005324,20220811005324,20220811005300,宗谷地方北部,,"
         ",,,,5弱,,,,---,,,"},
        {"south and west keep their letters",
         with(with(example, QStringLiteral("earthquake/hypocenter/latitude"), -12.34),
              QStringLiteral("earthquake/hypocenter/longitude"), -170.0),
         "0,20220811005302,1,0,20220811005324,20220811005324,20220811005300,宗谷地方北部,,"
         "12.3S 170.0W,5.5,10,,5弱,,,,---,,,"},
        {"the highest of all areas, open upwards when it says so",
         with(example, QStringLiteral("areas"), areas({{45, 50}, {55, 99}, {-1, -1}})),
         "0,20220811005302,1,0,20220811005324,20220811005324,20220811005300,宗谷地方北部,,"
         "44.9N 142.1E,5.5,10,,6弱以上,,,,---------,,,"},
        {"an open forecast below a closed one",
         with(example, QStringLiteral("areas"), areas({{40, 99}, {45, 50}})),
         "0,20220811005302,1,0,20220811005324,20220811005324,20220811005300,宗谷地方北部,,"
         "44.9N 142.1E,5.5,10,,5強,,,,------,,,"},
        {"a code too large to be any intensity is unknown",
         with(example, QStringLiteral("areas"), areas({{1e300, 1e300}, {40, 40}})),
         "0,20220811005302,1,0,20220811005324,20220811005324,20220811005300,宗谷地方北部,,"
         "44.9N 142.1E,5.5,10,,4,,,,------,,,"},
        {"no areas", with(example, QStringLiteral("areas"), QJsonArray()),
         "0,20220811005302,1,0,20220811005324,20220811005324,20220811005300,宗谷地方北部,,"
         "44.9N 142.1E,5.5,10,,,,,,,,,"},
        {"a comma in a name cannot split the record",
         with(example, QStringLiteral("earthquake/hypocenter/name"), QStringLiteral("A,B")),
         "0,20220811005302,1,0,20220811005324,20220811005324,20220811005300,A，B,,"
         "44.9N 142.1E,5.5,10,,5弱,,,,---,,,"},
    };
    for (const Case &c : cases) {
        const FeedReport report = ReadP2PMessage(c.message, Tokyo);
        EXPECT_EQ(report.kind, FeedReport::Kind::Report) << c.why;
        EXPECT_EQ(report.line, QString::fromUtf8(c.line)) << c.why;
        // Twenty commas make 21 fields, for a cancel as for a full report. Readers find fields by
        // position, so a lost or extra comma would shift all that follow it.
        EXPECT_EQ(report.line.count(QLatin1Char(',')), 20) << c.why;
    }
}

TEST_F(P2PMessage, TimesBecomeTheLocalClocksStamps) {
    // The message's times are Japanese time whatever zone is passed; the zone decides just how the
    // stamps are written. In UTC 00:53:24 on 11 August becomes 15:53:24 on 10 August, nine hours
    // earlier, so the date has to change too.
    const FeedReport report = ReadP2PMessage(warningExample(), QTimeZone::utc());
    // Sections count from zero: 4 and 5 hold the reception time, 6 the origin time.
    EXPECT_EQ(report.line.section(QLatin1Char(','), 4, 6),
              QStringLiteral("20220810155324,20220810155324,20220810155300"));
    // The reception time keeps its milliseconds here, while the record's stamps stop at whole
    // seconds.
    EXPECT_EQ(report.received.toUTC().toString(Qt::ISODateWithMs),
              QStringLiteral("2022-08-10T15:53:24.512Z"));
}

// A cancel stands apart from the report of the same number; a test never
// hides a real report; one information is known by its id and its content.
TEST_F(P2PMessage, KeysTellTheSameReportApart) {
    const QJsonObject example = warningExample();
    const FeedReport report = ReadP2PMessage(example, Tokyo);
    // The first key is made of code, event id and serial, the second of the message id. The same
    // report sent again under a new id therefore still shares its first key.
    EXPECT_EQ(report.keys, (QStringList{QStringLiteral("556/20220811005302/1"),
                                        QStringLiteral("id/62f3d9a4f0f2c1a0d0000001")}));
    EXPECT_EQ(report.label, QStringLiteral("EEW 20220811005302 第1報"));
    const FeedReport cancel =
        ReadP2PMessage(with(example, QStringLiteral("cancelled"), true), Tokyo);
    // Without the suffix, a cancel that carries serial 1 would have the key of report 1 and could
    // be taken for a repeat of it.
    EXPECT_EQ(cancel.keys.first(), QStringLiteral("556/20220811005302/1/cancel"));
    const FeedReport test = ReadP2PMessage(with(example, QStringLiteral("test"), true), Tokyo);
    EXPECT_EQ(test.kind, FeedReport::Kind::Test);
    EXPECT_EQ(test.keys.first(), QStringLiteral("test/556/20220811005302/1"));

    const QJsonObject quake = apiExamples().first();
    const FeedReport info = ReadP2PMessage(quake, Tokyo);
    // Same content under another id: the second key must come out equal, so the id must not be
    // part of it.
    const FeedReport again =
        ReadP2PMessage(with(quake, QStringLiteral("id"), QStringLiteral("other")), Tokyo);
    EXPECT_EQ(info.keys.size(), 2);
    EXPECT_EQ(info.keys[1], again.keys[1]);
    // One changed value, maxScale 20 in place of 10, must give another content key, or an updated
    // report would pass for the old one.
    const FeedReport changed =
        ReadP2PMessage(with(quake, QStringLiteral("earthquake/maxScale"), 20), Tokyo);
    EXPECT_NE(info.keys[1], changed.keys[1]);
}

// Bad input: one clear reason, never half a report.
TEST_F(P2PMessage, BadMessagesAreRefusedWithTheirReason) {
    const QJsonObject warning = warningExample();
    const QJsonObject quake = apiExamples().first();
    // Turns a changed message back into text, because ReadP2PText starts from raw text and the
    // first cases are not even JSON objects.
    auto text = [](const QJsonObject &m) {
        return QString::fromUtf8(QJsonDocument(m).toJson(QJsonDocument::Compact));
    };
    // The reason names the field by its path, with dots for levels and an index for array items,
    // as in issue.serial or areas[0].name. Types are not converted: the code "556", the serial 1
    // and the magnitude "5.5" are all refused, and 556.5 is not cut down to 556. A magnitude of -1
    // means none, but 1e300 is out of range.
    struct Case {
        QString text;
        const char *reason;
    } cases[] = {
        {QStringLiteral("this is not JSON {"), "not JSON"},
        {QStringLiteral("[1, 2]"), "not a JSON object"},
        {QStringLiteral("{\"code\": \"556\"}"), "code: not a number"},
        {QStringLiteral("{\"id\": \"x\"}"), "code: missing"},
        {text(with(warning, QStringLiteral("code"), 999)), "code: unknown code 999"},
        {text(with(warning, QStringLiteral("code"), 556.5)), "code: not a whole number"},
        {text(with(warning, QStringLiteral("id"), QJsonValue::Undefined)), "id: missing"},
        {text(with(warning, QStringLiteral("id"), QStringLiteral("a b"))), "id: not 1 to 64"},
        {text(with(warning, QStringLiteral("time"), QStringLiteral("yesterday"))),
         "time: not a time"},
        {text(with(warning, QStringLiteral("issue"), QJsonValue::Undefined)), "issue: missing"},
        {text(with(warning, QStringLiteral("cancelled"), QStringLiteral("no"))),
         "cancelled: not true or false"},
        {text(with(warning, QStringLiteral("issue/serial"), 1)), "issue.serial: not a string"},
        {text(with(warning, QStringLiteral("issue/serial"), QStringLiteral("1a"))),
         "issue.serial: not a number"},
        {text(with(warning, QStringLiteral("issue/eventId"), QStringLiteral("2022,1"))),
         "issue.eventId: not 1 to 32"},
        {text(with(warning, QStringLiteral("earthquake"), QJsonValue::Undefined)),
         "earthquake: missing"},
        {text(with(warning, QStringLiteral("earthquake/originTime"), QJsonValue::Undefined)),
         "earthquake.originTime: missing"},
        {text(with(warning, QStringLiteral("earthquake/hypocenter/magnitude"),
                   QStringLiteral("5.5"))),
         "earthquake.hypocenter.magnitude: not a number"},
        {text(with(warning, QStringLiteral("earthquake/hypocenter/magnitude"), 1e300)),
         "earthquake.hypocenter.magnitude: out of range"},
        {text(with(warning, QStringLiteral("earthquake/hypocenter/latitude"), 95)),
         "earthquake.hypocenter.latitude: out of range"},
        {text(with(warning, QStringLiteral("earthquake/hypocenter/name"),
                   QString(300, QLatin1Char('x')))),
         "earthquake.hypocenter.name: longer than 200"},
        {text(with(warning, QStringLiteral("areas"), QStringLiteral("all"))),
         "areas: not an array"},
        {text(with(warning, QStringLiteral("areas"), QJsonArray{1})), "areas[0]: not an object"},
        {text(with(warning, QStringLiteral("areas"), QJsonArray{QJsonObject{}})),
         "areas[0].name: missing"},
        {text(with(quake, QStringLiteral("earthquake"), QJsonValue::Undefined)),
         "earthquake: missing"},
        {text(with(quake, QStringLiteral("issue/type"), 3)), "issue.type: not a string"},
        {text(with(quake, QStringLiteral("points"),
                   QJsonArray{QJsonObject{{QStringLiteral("addr"), QStringLiteral("a")},
                                          {QStringLiteral("scale"), 10}}})),
         "points[0].pref: missing"},
    };
    for (const Case &c : cases) {
        try {
            const FeedReport report = ReadP2PText(c.text, Tokyo);
            // Reached just when nothing was thrown, so it shows the text that was wrongly accepted
            // and the record made of it.
            ADD_FAILURE() << "taken: " << c.text.toStdString() << " as "
                          << report.line.toStdString();
        } catch (const FeedMessageError &e) {
            // A part of the message is enough, so its other wording may change without touching
            // the cases.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason)))
                << e.message().toStdString() << " lacks " << c.reason;
        }
    }
}

} // namespace
