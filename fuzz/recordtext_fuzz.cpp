// A record line taken apart field by field, each field read as a time stamp.

#include "fuzzsupport.h"

#include "common/datetime.h"
#include "common/numbers.h"
#include "common/recordtext.h"

namespace {

// The six parts of a stamp as the reader takes them, or nothing.
bool stampParts(const QString &stamp, DateTimeParts &parts) {
    // The length is tested first, so each mid() has its full width. "20140413181730" gives 2014,
    // 4, 13, 18, 17 and 30; whether the parts form a real date is left to TryEncodeDateTime.
    return stamp.size() == 14 && TryStrToInt(stamp.mid(0, 4), parts.year) &&
           TryStrToInt(stamp.mid(4, 2), parts.month) && TryStrToInt(stamp.mid(6, 2), parts.day) &&
           TryStrToInt(stamp.mid(8, 2), parts.hour) &&
           TryStrToInt(stamp.mid(10, 2), parts.minute) &&
           TryStrToInt(stamp.mid(12, 2), parts.second);
}

void checkStamp(const QString &field) {
    const DateTime value = StrToDateTimeEx2(field);
    DateTimeParts parts;
    DateTime expected = 0;
    // A failure of either step must count as 0, whatever the encoder left in expected.
    if (!stampParts(field, parts) || !TryEncodeDateTime(parts, expected))
        expected = 0;
    Require(value == expected, "a stamp reads as its six parts, or 0");
    // 0 stands for an unreadable stamp, so there are no parts to compare.
    if (value == 0)
        return;
    const DateTimeParts back = DecodeDateTime(value);
    Require(back.year == parts.year && back.month == parts.month && back.day == parts.day &&
                back.hour == parts.hour && back.minute == parts.minute &&
                back.second == parts.second && back.msec == 0,
            "a date-time value decodes to the parts it was made of");
    FormatDateTime(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QuietLogs();
    const QString line = FuzzText(data, size);
    QString rest = line;
    QString field;
    qsizetype cuts = 0;
    // Runs at least once, so an empty line still makes one cut with an empty field.
    do {
        const QString before = rest;
        CutFirstItem(rest, field);
        Require(!field.contains(QLatin1Char(',')), "a field holds no comma");
        Require(before == field + QLatin1Char(',') + rest || (rest.isEmpty() && before == field),
                "a cut takes the field and its comma off the front, nothing else");
        checkStamp(field);
        ++cuts;
    } while (!rest.isEmpty());
    // A trailing comma opens no further field: "a,b" and "a,b," both take 2 cuts, and an empty
    // line takes 1.
    Require(cuts == line.count(QLatin1Char(',')) + 1 - (line.endsWith(QLatin1Char(',')) ? 1 : 0),
            "one field per comma-separated part");

    CutFirstItem(rest, field);
    Require(rest.isEmpty() && field.isEmpty(), "a used-up line yields empty fields");
    // The uncut line is the one way a text containing commas gets read as a stamp.
    checkStamp(line);
    return 0;
}
