/*
 * Takes apart and checks the text of records. Fields are cut off the front of a line one at a
 * time, and 14-digit stamps go through one shared reader, which StrToDateTimeEx2 wraps with
 * logging and IsTimeStamp uses silently. In both, 0 stands for no valid time.
 */
#include "common/recordtext.h"

#include "common/logfile.h"
#include "common/logplaces.h"
#include "common/numbers.h"

// Consumes text: "a,b" leaves "b" and gives "a". The two arguments must be different strings, as
// both are written.
void CutFirstItem(QString &text, QString &item) {
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0) {
        item = text;
        text.clear();
        return;
    }
    item = text.left(comma);
    text.remove(0, comma + 1);
}

namespace {

// The six parts of a 14-digit stamp, converted in the order hour, minute,
// second, day, month, year. On failure badPart is the first part that is not
// a number.
bool readStampParts(const QString &text, DateTimeParts &p, QString &badPart) {
    struct Part {
        int &value;
        qsizetype from;
        qsizetype length;
    } parts[] = {{p.hour, 8, 2}, {p.minute, 10, 2}, {p.second, 12, 2},
                 {p.day, 6, 2},  {p.month, 4, 2},   {p.year, 0, 4}};
    // The order of the table decides which part is reported when several are bad. The entries
    // refer into p, so parts read before a failure stay set.
    for (Part &part : parts) {
        if (!TryStrToInt(text.mid(part.from, part.length), part.value)) {
            badPart = text.mid(part.from, part.length);
            return false;
        }
    }
    return true;
}

} // namespace

DateTime StrToDateTimeEx2(const QString &text) {
    if (text.size() != 14)
        return 0;
    DateTimeParts p;
    QString badPart;
    if (!readStampParts(text, p, badPart)) {
        WriteErrorLog(LogPlace::StrToDateTimeEx2, InvalidIntegerMessage(badPart));
        return 0;
    }
    DateTime result = 0;
    // Numeric but impossible dates, such as month 13, give 0 without a log entry.
    if (!TryEncodeDateTime(p, result))
        return 0;
    return result;
}

bool IsTimeStamp(const QString &text) {
    DateTimeParts p;
    QString badPart;
    DateTime value = 0;
    return text.size() == 14 && readStampParts(text, p, badPart) && TryEncodeDateTime(p, value) &&
           value != 0;
}

QString RemoveControlCharacters(const QString &text) {
    QString result = text;
    result.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return result;
}
