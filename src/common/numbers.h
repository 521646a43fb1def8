#pragma once

#include <QString>

// Number conversions of record fields. The decimal mark is always "." and the
// digits are ASCII, whatever the process locale.

// Optional sign and decimal digits, nothing else; fails on overflow of 32 bits.
bool TryStrToInt(const QString &text, int &value);
// As TryStrToInt, but throws ZentrelError with InvalidIntegerMessage on failure.
int StrToInt(const QString &text);
// "''X'' は整数ではありません": the conversion message users know.
QString InvalidIntegerMessage(const QString &text);

// Optional blanks, optional sign, digits with at most one ".", optional exponent.
// No "inf" or "nan".
bool TryStrToFloat(const QString &text, double &value);

// printf-style "%<width>.<decimals>f", rounding the decimal digits half away
// from zero as people do on paper (9.95 gives 10.0, not the binary 9.9).
QString FormatFixed(double value, int decimals, int minWidth = 0);
