/*
 * Picks values out of a token response and decodes percent-encoded answers to text.
 */
#include "twitter/responsetext.h"

#include <QRegularExpression>
#include <QStringList>

QString TokenResponseValue(const QString &body, const QString &name) {
    QString text = body;
    // With "&" as a line break, one split handles both "a=1&b=2" and one pair per line.
    text.replace(QLatin1Char('&'), QLatin1Char('\n'));
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineBreak);
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // The first match wins, and later "=" signs stay in the value.
        if (line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

QString PercentDecodeResponse(const QByteArray &body) {
    // fromPercentEncoding leaves a "%" without two hex digits, and "+", as they are.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(body));
}
