/*
 * Decides whether a listed status is the one that was sent. The instance returns HTML, so
 * MastodonContentText() strips the tags, decodes the references and drops white space;
 * IsSentStatus() drops it from the sent text as well and compares the two.
 */
#include "mastodon/mastodonstatusmatch.h"

#include <QRegularExpression>

namespace {

const QHash<QString, QString> NamedReferences{
    {QStringLiteral("amp"), QStringLiteral("&")},  {QStringLiteral("lt"), QStringLiteral("<")},
    {QStringLiteral("gt"), QStringLiteral(">")},   {QStringLiteral("quot"), QStringLiteral("\"")},
    {QStringLiteral("apos"), QStringLiteral("'")}, {QStringLiteral("nbsp"), QStringLiteral(" ")},
};

// The character a reference ("amp", "#39", "#x27") stands for; the
// reference itself, as written, when it is not one.
QString decodedReference(const QString &name) {
    if (NamedReferences.contains(name))
        return NamedReferences.value(name);
    // "#39" and "#x27" both give 39, the apostrophe. An unknown name such as "copy", zero or a
    // code above 0x10FFFF comes back as written, with "&" and ";" restored.
    bool ok = false;
    const uint code = name.startsWith(QStringLiteral("#x"), Qt::CaseInsensitive)
                          ? name.mid(2).toUInt(&ok, 16)
                          : name.mid(1).toUInt(&ok, 10);
    if (!name.startsWith(QLatin1Char('#')) || !ok || code == 0 || code > 0x10FFFF)
        return QLatin1Char('&') + name + QLatin1Char(';');
    const char32_t character = code;
    return QString::fromUcs4(&character, 1);
}

QString withoutWhiteSpace(const QString &text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            kept += c;
    }
    return kept;
}

} // namespace

QString MastodonContentText(const QString &html) {
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression reference(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6}|"
                                                             "[A-Za-z]{2,8});"));
    QString text = html;
    // Tags go before references are decoded: "&lt;b&gt;" is text and must stay as "<b>".
    text.replace(tag, QString());
    QString decoded;
    qsizetype from = 0;
    // One pass only, so "&amp;lt;" becomes "&lt;" and is not decoded again. from marks the end of
    // the last reference.
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        decoded +=
            text.mid(from, match.capturedStart() - from) + decodedReference(match.captured(1));
        from = match.capturedEnd();
    }
    decoded += text.mid(from);
    return withoutWhiteSpace(decoded);
}

bool IsSentStatus(const QJsonObject &status, const QString &text, const QDateTime &notBefore) {
    const QDateTime made = QDateTime::fromString(
        status.value(QStringLiteral("created_at")).toString(), Qt::ISODateWithMs);
    // A missing or unreadable date counts as no match.
    if (!made.isValid() || made < notBefore)
        return false;
    const QString shown = MastodonContentText(status.value(QStringLiteral("content")).toString());
    // Removed tags leave no gap: "<p>a<br>b</p>" becomes "ab", as does a sent "a", line break,
    // "b". Content without text never matches.
    return !shown.isEmpty() && shown == withoutWhiteSpace(text);
}
