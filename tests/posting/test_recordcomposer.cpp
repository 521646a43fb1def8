// The EEW and KMM paths: from a record line to the example window, the log
// panel or the destinations.
#include "posting/recordcomposer.h"

#include "compose/defaults.h"
#include "compose/tweettemplate.h"
#include "support/tempappdir.h"

#include <gtest/gtest.h>

namespace {

// A real record is posted; an output example only shows what would be posted.
enum class Delivery { Post, Example };

// Where composed records went, as the engine and the example window route them.
class RecordingSink {
public:
    // An example leaves before RouteOf is asked, so it reaches `shown` even where the settings
    // would send the same record elsewhere. The later dereferences of record.tweet rely on RouteOf
    // naming Panel or Destinations only for a record that has a tweet.
    void take(const ComposedRecord &record, Delivery delivery) {
        if (delivery == Delivery::Example) {
            // An empty optional adds nothing to `shown`. That is how the tests see a path that is
            // switched off or a send condition that is not met.
            if (const std::optional<QString> example = OutputExample(record))
                shown << *example;
            return;
        }
        const RecordRoute route = RouteOf(record);
        if (route == RecordRoute::Panel)
            panel << OutputExampleText(*record.tweet);
        else if (route == RecordRoute::Destinations)
            posted << record.tweet->text + QStringLiteral("|") + record.tweet->picture;
    }
    // Counts all three lists, so a record that strayed to the wrong place fails the check as well
    // as one that was posted.
    bool nothing() const { return shown.isEmpty() && panel.isEmpty() && posted.isEmpty(); }

    // An entry in `posted` is the text, a bar and the picture path. A post without a picture
    // therefore ends in the bare bar, as in "【キャンセル】|".
    QStringList shown, panel, posted;
};

// The delivery goes to the sink alone. The composer gets the same arguments for a post and for an
// example, so a difference between the two comes from the routing.
void PostEEWRecord(const QString &line, const EEWPostSettings &settings,
                   const ComposeContext &context, Delivery delivery, RecordingSink &sink) {
    sink.take(ComposeEEWRecord(line, settings, context), delivery);
}

void PostKMMRecord(const QString &line, const KMMPostSettings &settings,
                   const ComposeContext &context, Delivery delivery, RecordingSink &sink) {
    sink.take(ComposeKMMRecord(line, settings, context), delivery);
}

// The index counts from 0 and must name a field the record already has, because the list is not
// extended. withField("a,b,c", 1, "x") gives "a,x,c". A comma inside the value would move the
// later fields along.
QString withField(QString record, int index, const QString &value) {
    QStringList fields = record.split(QLatin1Char(','));
    fields[index] = value;
    return fields.join(QLatin1Char(','));
}

class RecordComposerTest : public ::testing::Test {
protected:
    // After both waves of the sample report have arrived.
    FixedClock clock{QDateTime(QDate(2014, 4, 13), QTime(22, 55, 0))};
    TempAppDir appDir;
    RecordingSink sink;

    // The fixed clock supplies the 22:55:00 of the expected texts, and the temporary folder is the
    // root under which picture() expects the image. Only the area code varies between tests, for
    // the warning conditions.
    ComposeContext context(int areaCode = DefaultAreaCode) const {
        return {clock, areaCode, DefaultGoogleMapsURL(QStringLiteral("maps.example")),
                appDir.path()};
    }
    // Leaves `enabled` at its default, which the posting tests need to be on. The KMM counterpart
    // below switches its path on itself.
    static EEWPostSettings eew() {
        EEWPostSettings s;
        s.entries = TemplateFromStored(DefaultEEWTemplateStored());
        return s;
    }
    static KMMPostSettings kmm() {
        KMMPostSettings s;
        s.enabled = true;
        s.entries = TemplateFromStored(DefaultKMMTemplateStored());
        return s;
    }
    // Conditions come with their master switch. The other tests leave it at its default and pass
    // the sample without setting any threshold.
    static EEWPostSettings withConditions(SendConditions conditions) {
        EEWPostSettings s = eew();
        s.conditionsOn = true;
        s.conditions = conditions;
        return s;
    }
    QString picture() const { return appDir.path() + QStringLiteral("/UpImages/Img0001.png"); }
};

TEST_F(RecordComposerTest, TheEEWSampleShowsTheDefaultTemplateAndItsPicture) {
    PostEEWRecord(EEWSampleRecord(), eew(), context(), Delivery::Example, sink);
    // Two times meet here: 22:55:00 is the clock's, 22:49:02 the record's own. In an example the
    // picture path follows the text after its last line break.
    const QString expected = QStringLiteral("[緊急地震速報]22:55:00現在\r\n"
                                            "第7報(終)\u30003地域に警報\r\n"
                                            "発生\uFF1A22:49:02\r\n"
                                            "震源\uFF1A福島県沖\u300037.30N 141.20E\u300060km\r\n"
                                            "規模\uFF1AM5.1\u3000最大3\r\n"
                                            "予想\uFF1A1.8\u3000到達\u3000-\r\n") +
                             picture();
    // Comparing the whole list also proves that the record was shown exactly once.
    EXPECT_EQ(sink.shown, QStringList{expected});
    EXPECT_TRUE(sink.posted.isEmpty());
}

TEST_F(RecordComposerTest, TheKMMSampleShowsTheDefaultTemplateEvenWhenLoggingOnly) {
    KMMPostSettings settings = kmm();
    // With Delivery::Post this setting would send the record to the panel. The example has to
    // ignore it, hence the check below that the panel stayed empty.
    settings.logOnly = true;
    PostKMMRecord(KMMSampleRecord(), settings, context(), Delivery::Example, sink);
    // The count line says 7 prefectures but only four are named, and the "…" stands for the rest.
    const QString expected =
        QStringLiteral("[強震モニタ監視]22:55:00現在\r\n"
                       "第1報\u3000検出\uFF1A21:05:48\r\n"
                       "推定震度\uFF1A2.5\r\n"
                       "7都道府県で検出\r\n"
                       "宮城県 325gal,岩手県 154gal,福島県 83.0gal,茨城県 3.0gal…\r\n") +
        picture();
    EXPECT_EQ(sink.shown, QStringList{expected});
    EXPECT_TRUE(sink.panel.isEmpty());
}

TEST_F(RecordComposerTest, ARealRecordIsPostedWithItsPicture) {
    PostEEWRecord(EEWSampleRecord(), eew(), context(), Delivery::Post, sink);
    ASSERT_EQ(sink.posted.size(), 1);
    EXPECT_TRUE(sink.posted[0].startsWith(QStringLiteral("[緊急地震速報]22:55:00現在\r\n")));
    // The posted text ends at the "-" of the last line: the line break that the example shows
    // there is gone, and the picture travels beside the text instead of in it.
    EXPECT_TRUE(sink.posted[0].endsWith(QStringLiteral("-|") + picture()));
    EXPECT_TRUE(sink.shown.isEmpty());
}

TEST_F(RecordComposerTest, SwitchedOffPathsDoNothing) {
    EEWPostSettings off = eew();
    off.enabled = false;
    PostEEWRecord(EEWSampleRecord(), off, context(), Delivery::Example, sink);
    KMMPostSettings kmmOff = kmm();
    kmmOff.enabled = false;
    // Logging only is switched on here to show that it does not revive a path whose `enabled` is
    // off.
    kmmOff.logOnly = true;
    PostKMMRecord(KMMSampleRecord(), kmmOff, context(), Delivery::Post, sink);
    EXPECT_TRUE(sink.nothing());
}

// The first two cases differ only in the fourth value, 4 against 3, which moves the intensity
// threshold from 2.0 to 1.5 around the sample's 1.8. The magnitude cases put 5.0 and 4.9 into
// field 10, so reaching the threshold exactly is enough. Field 18 holds the intensity, and an
// unreadable one does not stop a record that passes on its magnitude.
TEST_F(RecordComposerTest, SendConditionsDecideWhetherTheEEWSampleGoesOut) {
    struct Case {
        const char *name;
        SendConditions conditions;
        QString record;
        int areaCode;
        bool passes;
    };
    const QString sample = EEWSampleRecord();
    // The warning cases show that the thresholds have no say once only warnings count. Area 350
    // fails with both thresholds on at 0, while area 456 passes with both off, a setting that lets
    // nothing through otherwise.
    const QList<Case> cases = {
        {"intensity 1.8 below 2.0", {false, 10, false, 4, true}, sample, 350, false},
        {"intensity 1.8 above 1.5", {false, 10, false, 3, true}, sample, 350, true},
        {"magnitude 5.1 reaches 5.0", {false, 10, true, 7, false}, sample, 350, true},
        {"magnitude 5.0 reaches 5.0",
         {false, 10, true, 7, false},
         withField(sample, 10, "5.0"),
         350,
         true},
        {"magnitude 4.9 misses 5.0",
         {false, 10, true, 7, false},
         withField(sample, 10, "4.9"),
         350,
         false},
        {"no intensity to read, the intensity threshold is off",
         {false, 10, true, 7, false},
         withField(sample, 18, "異常"),
         350,
         true},
        {"no intensity to read, the magnitude misses",
         {false, 10, true, 0, true},
         withField(withField(sample, 18, "異常"), 10, "4.9"),
         350,
         false},
        {"both thresholds off", {false, 0, false, 0, false}, sample, 350, false},
        {"warning only, none here", {true, 0, true, 0, true}, sample, 350, false},
        {"warning only, one here", {true, 18, false, 14, false}, sample, 456, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A sink of its own for each case, since the fixture's would carry the examples of earlier
        // cases into the count.
        RecordingSink caseSink;
        PostEEWRecord(c.record, withConditions(c.conditions), context(c.areaCode),
                      Delivery::Example, caseSink);
        EXPECT_EQ(caseSink.shown.size(), c.passes ? 1 : 0);
    }
}

// Field 0 is the kind. Kind 3 replaces the whole template and drops the picture, and kind 1 puts a
// tag before the usual text. Kind 10 gets no tag, so the field must be compared whole and not by
// its first digit.
TEST_F(RecordComposerTest, TheRecordKindTagsTheTweet) {
    PostEEWRecord(withField(EEWSampleRecord(), 0, "3"), eew(), context(), Delivery::Post, sink);
    PostEEWRecord(withField(EEWSampleRecord(), 0, "1"), eew(), context(), Delivery::Post, sink);
    PostEEWRecord(withField(EEWSampleRecord(), 0, "10"), eew(), context(), Delivery::Post, sink);
    ASSERT_EQ(sink.posted.size(), 3);
    EXPECT_EQ(sink.posted[0], QStringLiteral("【キャンセル】|"));
    EXPECT_TRUE(sink.posted[1].startsWith(QStringLiteral("【訓練】[緊急地震速報]")));
    EXPECT_TRUE(sink.posted[2].startsWith(QStringLiteral("[緊急地震速報]")));
}

TEST_F(RecordComposerTest, AnEmptyTweetIsNotPostedButLoggingOnlyShowsIt) {
    EEWPostSettings picturesOnly = eew();
    // This entry yields a picture but no text, and a picture alone is not enough for a post.
    picturesOnly.entries = {QStringLiteral("メイン画像URL")};
    PostEEWRecord(EEWSampleRecord(), picturesOnly, context(), Delivery::Post, sink);
    EXPECT_TRUE(sink.nothing());

    KMMPostSettings logOnly = kmm();
    logOnly.logOnly = true;
    logOnly.entries = {};
    PostKMMRecord(KMMSampleRecord(), logOnly, context(), Delivery::Post, sink);
    // The panel gets one entry holding just a line break, not an empty list: logging only still
    // shows that a record came in.
    EXPECT_EQ(sink.panel, QStringList{QStringLiteral("\r\n")});
    EXPECT_TRUE(sink.posted.isEmpty());
}

TEST_F(RecordComposerTest, ATemplateOfLiteralsPostsTheSameTextForEveryRecord) {
    KMMPostSettings fixed = kmm();
    // Square brackets mark literal text and are dropped, and <全角空白> becomes U+3000. No entry names
    // a picture, so the expected posts end in the bare bar.
    fixed.entries = {QStringLiteral("[地震]"), QStringLiteral("<全角空白>"),
                     QStringLiteral("[検出]")};
    PostKMMRecord(KMMSampleRecord(), fixed, context(), Delivery::Post, sink);
    PostKMMRecord(QStringLiteral("5,20150101000000,3,4.0,1,220100,0002"), fixed, context(),
                  Delivery::Post, sink);
    EXPECT_EQ(sink.posted, QStringList(2, QStringLiteral("地震\u3000検出|")));
}

// A record without its report number or time is not posted: one error-log
// line says which kind it was and what it lacks. A short line that still has
// them, and a cancel, go out as before.
TEST_F(RecordComposerTest, ARecordThatSaysNothingIsLoggedNotPosted) {
    // The time is field 6 of an EEW record but field 1 of a KMM record, and the report number is
    // field 2 in both. A bare "0" lacks both and gets one line naming the two, while "2014" is
    // present but too short to read as a time. The cancel "3" lacks both as well and is still
    // posted.
    struct Case {
        QString record;
        bool kmm;
        bool logOnly;
        const char *logged; // empty: posted
    } cases[] = {
        {QStringLiteral("0"), false, false,
         "EEW record of kind 0 not posted: 報番号 (field 2), 地震発生時刻 (field 6) empty or "
         "unreadable"},
        {withField(EEWSampleRecord(), 6, QStringLiteral("2014")), false, false,
         "EEW record of kind 0 not posted: 地震発生時刻 (field 6) empty or unreadable"},
        {QStringLiteral("5"), true, false,
         "KMM record of kind 5 not posted: 検出時刻 (field 1), 報番号 (field 2) empty or "
         "unreadable"},
        {QStringLiteral("5,,3"), true, true,
         "KMM record of kind 5 not posted: 検出時刻 (field 1) empty or unreadable"},
        {QStringLiteral("3"), false, false, ""},
        {QStringLiteral("4,x,7,,,,20140413224902"), false, false, ""},
        {QStringLiteral("5,20140417210548,1"), true, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record.toStdString());
        // All cases share one folder and so one error log. Remembering its length here lets mid()
        // below pick out the lines this case added.
        const QStringList before = appDir.errorLogLines();
        RecordingSink caseSink;
        if (c.kmm) {
            KMMPostSettings settings = kmm();
            settings.logOnly = c.logOnly;
            PostKMMRecord(c.record, settings, context(), Delivery::Post, caseSink);
        } else {
            PostEEWRecord(c.record, eew(), context(), Delivery::Post, caseSink);
        }
        const QStringList added = appDir.errorLogLines().mid(before.size());
        const QString logged = QString::fromUtf8(c.logged);
        if (logged.isEmpty()) {
            // Holds because each case that expects a post has logOnly off; with it on, the record
            // would go to the panel.
            EXPECT_EQ(caseSink.posted.size(), 1);
            EXPECT_TRUE(added.isEmpty());
        } else {
            EXPECT_TRUE(caseSink.nothing());
            ASSERT_EQ(added.size(), 1);
            // Only the end is compared, which leaves open what the log writes before the place
            // name.
            EXPECT_TRUE(added[0].endsWith(QStringLiteral("-TOptionsForm.PostTweet:") + logged))
                << added[0].toStdString();
        }
    }
}

} // namespace

namespace {

// Composes directly, with default settings and no sink. Kind, event and report number must come
// from the record itself and not depend on a template. The event id is read apart from the time of
// the quake: 20140413181612 against 22:49:02 in the sample. A record too short to have a report
// number gives an empty one.
TEST(RecordComposer, TheRecordNamesItsEventAndReportNumber) {
    FixedClock clock{QDateTime(QDate(2014, 4, 13), QTime(22, 55, 0))};
    const ComposeContext context{clock, DefaultAreaCode, QString(), QString()};
    const ComposedRecord eew = ComposeEEWRecord(EEWSampleRecord(), {}, context);
    EXPECT_EQ(eew.kind, ReportKind::Eew);
    EXPECT_EQ(eew.eventId, QStringLiteral("20140413181612"));
    EXPECT_EQ(eew.reportNumber, QStringLiteral("7"));
    const ComposedRecord kmm = ComposeKMMRecord(QStringLiteral("5"), {}, context);
    EXPECT_EQ(kmm.kind, ReportKind::Kmm);
    EXPECT_TRUE(kmm.reportNumber.isEmpty());
}

} // namespace
