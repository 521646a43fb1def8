/*
 * Picks one value out of a form-style answer and decodes it. TokenResponseValue splits the raw
 * text first and decodes just the matching value, so an escaped "&" or line break inside a value
 * cannot split it.
 */
#include "http/responsetext.h"

#include <QRegularExpression>
#include <QStringList>
#include <cctype>

QString TokenResponseValue(const QString &body, const QString &name) {
    QString text = body;
    text.replace(QLatin1Char('&'), QLatin1Char('\n'));
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineBreak);
    for (const QString &line : lines) {
        // A pair without "=" is skipped; "a=b=c" gives "b=c" for "a".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return PercentDecodeResponse(line.mid(eq + 1).toUtf8());
    }
    return {};
}

namespace {

bool isHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

} // namespace

// QByteArray::fromPercentEncoding turns a "%" before non-hex characters into
// garbage; a stray "%" must come through unchanged.
QString PercentDecodeResponse(const QByteArray &body) {
    QByteArray bytes;
    bytes.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        // The length test keeps a "%4" at the very end as it is.
        if (body[i] == '%' && i + 2 < body.size() && isHexDigit(body[i + 1]) &&
            isHexDigit(body[i + 2])) {
            // Decoded bytes are not looked at again: "%2541" becomes "%41", not "A".
            bytes += char(body.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            bytes += body[i];
        }
    }
    return QString::fromUtf8(bytes);
}
