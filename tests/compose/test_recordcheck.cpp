// Whether a record says enough to be posted. Missing trailing fields still
// read as empty; only a report without its number or its time is refused.
#include "compose/recordcheck.h"

#include "compose/defaults.h"
#include "support/tempappdir.h"

#include <gtest/gtest.h>

namespace {

// Replaces one comma-separated field. The index counts from zero with the kind as field 0, so it
// equals the field number in the messages. The field must exist already, which is why the
// shortened records below are written out by hand.
QString withField(const QString &record, int index, const QString &value) {
    QStringList fields = record.split(QLatin1Char(','));
    fields[index] = value;
    return fields.join(QLatin1Char(','));
}

// These texts carry their closing words and name the fields in record order; the loop below only
// puts the kind in front.
const char *const EEWBoth = "報番号 (field 2), 地震発生時刻 (field 6) empty or unreadable";
const char *const EEWNumber = "報番号 (field 2) empty or unreadable";
const char *const EEWOrigin = "地震発生時刻 (field 6) empty or unreadable";

// Kind 3 passes with nothing else filled. The other kinds tried need a number in field 2 and a
// real 14-digit time in field 6. The right length is not enough: 20141313224902 fails because
// there is no month 13. An unknown kind such as x is checked in the same way, but the message
// shows it as ?.
TEST(RecordShortfall, EEWReportsNeedTheirNumberAndOriginTime) {
    TempAppDir dir;
    const QString sample = EEWSampleRecord();
    struct Case {
        QString record;
        QString kind; // empty: the record says enough
        const char *missing;
    } cases[] = {
        {sample, {}, ""},
        {QStringLiteral("3"), {}, ""}, // a cancel is its tag alone
        {QStringLiteral("3,,,,,,"), {}, ""},
        {QStringLiteral("4,x,7,,,,20140413224902"), {}, ""}, // the rest reads as empty
        {withField(sample, 0, QStringLiteral("x")), {}, ""},
        {QStringLiteral("0"), QStringLiteral("0"), EEWBoth},
        {QStringLiteral("1"), QStringLiteral("1"), EEWBoth},
        {QStringLiteral("4,,,"), QStringLiteral("4"), EEWBoth},
        {withField(sample, 2, QString()), QStringLiteral("0"), EEWNumber},
        {withField(sample, 2, QStringLiteral("七")), QStringLiteral("0"), EEWNumber},
        {withField(sample, 6, QString()), QStringLiteral("0"), EEWOrigin},
        {withField(sample, 6, QStringLiteral("2014")), QStringLiteral("0"), EEWOrigin},
        {withField(sample, 6, QStringLiteral("2014041322490x")), QStringLiteral("0"), EEWOrigin},
        {withField(sample, 6, QStringLiteral("20141313224902")), QStringLiteral("0"), EEWOrigin},
        {withField(withField(sample, 0, QStringLiteral("x")), 2, QString()), QStringLiteral("?"),
         EEWNumber},
    };
    for (const Case &c : cases) {
        // An empty kind can stand for "no message" because every refusal names some kind, if only
        // as ?.
        const QString expected = c.kind.isEmpty() ? QString()
                                                  : QStringLiteral("EEW record of kind ") + c.kind +
                                                        QStringLiteral(" not posted: ") +
                                                        QString::fromUtf8(c.missing);
        EXPECT_EQ(EEWRecordShortfall(c.record), expected) << c.record.toStdString();
    }
    EXPECT_TRUE(dir.errorLogLines().isEmpty()); // the check itself logs nothing
}

// A KMM record has its time in field 1 and its number in field 2, so the time is named first. The
// stamp 2014041721054 has 13 digits, one too few to be read. The fields after the number may be
// missing altogether.
TEST(RecordShortfall, KMMDetectionsNeedTheirTimeAndNumber) {
    struct Case {
        const char *record;
        const char *missing; // empty: the record says enough
    } cases[] = {
        {"5,20140417210548,1", ""},
        {"5,20140417210548,1,2.5,7,220325,0001", ""},
        {"5", "検出時刻 (field 1), 報番号 (field 2)"},
        {"5,20140417210548", "報番号 (field 2)"},
        {"5,20140417210548,", "報番号 (field 2)"},
        {"5,,1", "検出時刻 (field 1)"},
        {"5,2014041721054,1", "検出時刻 (field 1)"},
    };
    EXPECT_EQ(KMMRecordShortfall(KMMSampleRecord()), QString());
    for (const Case &c : cases) {
        const QString missing = QString::fromUtf8(c.missing);
        // The table holds only the field names, so the ending that every refusal shares is added
        // here.
        const QString expected = missing.isEmpty()
                                     ? QString()
                                     : QStringLiteral("KMM record of kind 5 not posted: ") +
                                           missing + QStringLiteral(" empty or unreadable");
        EXPECT_EQ(KMMRecordShortfall(QString::fromUtf8(c.record)), expected) << c.record;
    }
}

} // namespace
