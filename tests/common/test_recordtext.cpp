/*
 * Checks how fields are cut from a comma-separated line and how fourteen-digit time stamps are
 * read. The time stamp tests each create a TempAppDir first and read its error log afterwards,
 * because every rejected stamp gives 0.0 and only the log tells a silent rejection from a reported
 * one.
 */
#include "common/recordtext.h"
#include "support/tempappdir.h"

#include <gtest/gtest.h>

namespace {

// CutFirstItem shortens the line it is given, so the copy taken by value is used up call by call
// while the caller's text stays whole.
QStringList cutAll(QString line, int calls) {
    QStringList items;
    for (int i = 0; i < calls; ++i) {
        QString item;
        CutFirstItem(line, item);
        items << item;
    }
    return items;
}

TEST(CutFirstItem, YieldsFieldsLeftToRightThenEmpty) {
    struct Case {
        const char *line;
        QStringList expected;
    } cases[] = {
        {"a,,b", {"a", "", "b", "", ""}},
        {"a,", {"a", "", ""}},
        {",a", {"", "a", ""}},
        {"whole line", {"whole line", "", ""}},
        {"", {"", ""}},
        {" a , b ", {" a ", " b ", ""}},
    };
    // The length of the expected list sets the number of cuts, so surplus "" entries check that a
    // used-up line keeps giving empty items.
    for (const auto &c : cases)
        EXPECT_EQ(cutAll(QString::fromUtf8(c.line), int(c.expected.size())), c.expected) << c.line;
}

TEST(StrToDateTimeEx2, ReadsValidStampsAndRejectsOthersSilently) {
    TempAppDir dir;
    const DateTime t = StrToDateTimeEx2(QStringLiteral("20140413224902"));
    const DateTimeParts p = DecodeDateTime(t);
    EXPECT_EQ(p.year, 2014);
    EXPECT_EQ(p.month, 4);
    EXPECT_EQ(p.day, 13);
    EXPECT_EQ(p.hour, 22);
    EXPECT_EQ(p.minute, 49);
    EXPECT_EQ(p.second, 2);
    EXPECT_EQ(FormatTime(t), QStringLiteral("22:49:02"));

    // Wrong lengths (13, 0 and 15 characters), month 13, 30 February, year 0, hour 24 and minute
    // 60 are all refused without a log line.
    for (const char *silent :
         {"2014041322490", "", "201404132249021", "20141313224902", "20140230120000",
          "00000101000000", "20140413240000", "20140413226000"})
        EXPECT_EQ(StrToDateTimeEx2(QString::fromLatin1(silent)), 0.0) << silent;
    EXPECT_TRUE(dir.errorLogLines().isEmpty());
}

TEST(StrToDateTimeEx2, LogsPartsThatAreNoNumbers) {
    TempAppDir dir;
    EXPECT_EQ(StrToDateTimeEx2(QStringLiteral("2014041322490x")), 0.0);
    const QStringList lines = dir.errorLogLines();
    ASSERT_EQ(lines.size(), 1);
    // The message quotes only the two-character part that failed, here the seconds "0x", not the
    // whole stamp.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("-StrToDateTimeEx2:''0x'' は整数ではありません")))
        << lines[0].toStdString();
}

TEST(StrToDateTimeEx2, ReportsTheHourBeforeTheYear) {
    TempAppDir dir;
    StrToDateTimeEx2(QStringLiteral("abcd0413zz4902"));
    const QStringList lines = dir.errorLogLines();
    // Year "abcd" and hour "zz" are both bad, yet one line appears: the time is converted before
    // the date, and the first failure ends the reading.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("''zz'' は整数ではありません")));
}

TEST(IsTimeStamp, AcceptsWhatStrToDateTimeEx2ReadsAndLogsNothing) {
    TempAppDir dir;
    struct Case {
        const char *text;
        bool expected;
    } cases[] = {
        {"20140413224902", true},  {"99991231235959", true},
        {"2014041322490", false},  {"", false},
        {"20141313224902", false}, {"20140230120000", false},
        {"2014041322490x", false}, {"18991230000000", false}, // the value 0 is no time
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(IsTimeStamp(text), c.expected) << c.text;
        // The reader is called only for accepted texts, since it would log "2014041322490x" and
        // spoil the check for an empty log below.
        if (c.expected) {
            EXPECT_NE(StrToDateTimeEx2(text), 0.0) << c.text;
        }
    }
    EXPECT_TRUE(dir.errorLogLines().isEmpty());
}

} // namespace
