/*
 * Finds the http and https URLs in a text and turns each into a link facet whose range counts
 * UTF-8 bytes, while QString counts UTF-16 units. A URL goes through matching, trimming and a
 * check for a cut before its range is converted.
 */
#include "bluesky/blueskyfacets.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace {

const QString Ellipsis = QStringLiteral("…");

QJsonObject linkFacet(qsizetype byteStart, qsizetype byteEnd, const QString &uri) {
    const QJsonObject index{{QStringLiteral("byteStart"), byteStart},
                            {QStringLiteral("byteEnd"), byteEnd}};
    const QJsonObject feature{
        {QStringLiteral("$type"), QStringLiteral("app.bsky.richtext.facet#link")},
        {QStringLiteral("uri"), uri}};
    return {{QStringLiteral("index"), index}, {QStringLiteral("features"), QJsonArray{feature}}};
}

} // namespace

QJsonArray BlueskyLinkFacets(const QString &text) {
    static const QRegularExpression url(
        QStringLiteral("https?://[A-Za-z0-9\\-._~:/?#\\[\\]@!$&'()*+,;=%]+"));
    static const QRegularExpression trailing(QStringLiteral("[.,;:!?'\\)\\]]+$"));
    QJsonArray facets;
    for (const QRegularExpressionMatch &match : url.globalMatch(text)) {
        QString uri = match.captured();
        uri.remove(trailing);
        const qsizetype start = match.capturedStart();
        const qsizetype end = start + uri.size();
        if (QStringView(text).mid(end).startsWith(Ellipsis) || uri.endsWith(QLatin1String("://")))
            continue;
        const qsizetype byteStart = text.left(start).toUtf8().size();
        facets.append(linkFacet(byteStart, byteStart + uri.toUtf8().size(), uri));
    }
    return facets;
}
