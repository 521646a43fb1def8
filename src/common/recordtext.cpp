#include "common/recordtext.h"

#include "common/error.h"
#include "common/logfile.h"
#include "common/logplaces.h"
#include "common/numbers.h"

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

DateTime StrToDateTimeEx2(const QString &text) {
    if (text.size() != 14)
        return 0;
    try {
        DateTimeParts p;
        // The conversions run in this order, so the first bad part is the one reported.
        p.hour = StrToInt(text.mid(8, 2));
        p.minute = StrToInt(text.mid(10, 2));
        p.second = StrToInt(text.mid(12, 2));
        p.day = StrToInt(text.mid(6, 2));
        p.month = StrToInt(text.mid(4, 2));
        p.year = StrToInt(text.mid(0, 4));
        DateTime result = 0;
        if (!TryEncodeDateTime(p, result))
            return 0;
        return result;
    } catch (const std::exception &e) {
        WriteErrorLog(LogPlace::StrToDateTimeEx2, ExceptionMessage(e));
        return 0;
    }
}

QString RemoveControlCharacters(const QString &text) {
    QString result = text;
    result.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return result;
}
