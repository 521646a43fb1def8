#pragma once

#include "common/datetime.h"

#include <QString>

// Takes the first comma-separated field off the front of text and returns it in item.
// No trimming, no quoting: once the line is used up every call yields the empty text.
void CutFirstItem(QString &text, QString &item);

// A 14-digit local time stamp "yyyymmddhhnnss" as a date-time value; 0 for a
// stamp of the wrong length or an impossible date. A part that is not a number
// is logged under "StrToDateTimeEx2" and also gives 0.
DateTime StrToDateTimeEx2(const QString &text);

// Whether text is a stamp StrToDateTimeEx2 reads as a time; logs nothing.
bool IsTimeStamp(const QString &text);

// text without its control characters (C0, DEL and C1: NUL, TAB, CR, LF...).
// A record is one line of printable fields; a control character in it can
// only be a fault or mischief, and in a post a NUL ends up as "%00".
QString RemoveControlCharacters(const QString &text);
