/*
 * Converts between text and numbers for record fields. The parsers walk the characters themselves
 * to enforce the accepted syntax, and they write the output only on success, so a caller's value
 * survives a failed parse. StrToInt turns such a failure into an exception, while FormatFixed goes
 * the other way and rounds in decimal.
 */
#include "common/numbers.h"

#include "common/error.h"

#include <QByteArray>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

bool TryStrToInt(const QString &text, int &value) {
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return false;
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return false;
        v = v * 10 + (text[i].unicode() - '0');
        // Lets the magnitude reach one past the largest int, since -2147483648 needs it; the check
        // after the sign is applied then rejects a positive 2147483648. Stopping here also keeps v
        // from overflowing on a long run of digits.
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return false;
    value = int(v);
    return true;
}

QString InvalidIntegerMessage(const QString &text) {
    return QStringLiteral("''") + text + QStringLiteral("'' は整数ではありません");
}

int StrToInt(const QString &text) {
    int v = 0;
    if (!TryStrToInt(text, v))
        throw ZentrelError(InvalidIntegerMessage(text));
    return v;
}

bool TryStrToFloat(const QString &text, double &value) {
    const QString t = text.trimmed();
    int i = 0;
    const int n = int(t.size());
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    int digits = 0;
    while (i < n && isDigit(t[i])) {
        ++i;
        ++digits;
    }
    if (i < n && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isDigit(t[i])) {
            ++i;
            ++digits;
        }
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // a lone sign fail.
    if (digits == 0)
        return false;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ++i;
        int expDigits = 0;
        while (i < n && isDigit(t[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    // The whole text must be used up. strtod alone would stop quietly at the first odd character
    // and would also take "inf", "nan" and hexadecimal.
    if (i != n)
        return false;
    const QByteArray ascii = t.toLatin1();
    const double v = std::strtod(ascii.constData(), nullptr);
    // Well-formed input can still be too large: "1e999" becomes infinity and is refused.
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}

QString FormatFixed(double value, int decimals, int minWidth) {
    // 15 significant digits are what a double holds reliably; rounding those
    // decimal digits gives the result a reader of the input expects.
    const QByteArray exact = QByteArray::number(value, 'e', 14);
    const double decimal = std::strtod(exact.constData(), nullptr);
    const double scale = std::pow(10.0, decimals);
    double scaled = std::fabs(decimal) * scale;
    // Multiplying can bring back binary noise, so the product is cut to 15 digits again before
    // halves are rounded up. For 9.95 at one decimal this gives 99.5, then floor(100.0), then
    // 10.0. Working on the absolute value makes negative halves round away from zero too.
    const QByteArray scaledText = QByteArray::number(scaled, 'e', 14);
    scaled = std::floor(std::strtod(scaledText.constData(), nullptr) + 0.5);
    const double rounded = std::copysign(scaled / scale, value);
    QString s = QString::number(rounded, 'f', decimals);
    // A small negative such as -0.04 at one decimal rounds to negative zero; its sign is dropped
    // to give "0.0".
    if (s.startsWith(QLatin1Char('-')) && std::fabs(rounded) == 0.0)
        s.remove(0, 1);
    return s.rightJustified(minWidth, QLatin1Char(' '));
}
