/*
 * Builds the request for the history and turns its answer into a list that can be replayed in the
 * order in which things happened. An exchange that failed and a body that is not a JSON array both
 * throw, so an empty list means an empty history.
 */
#include "feed/historyrequest.h"

#include "common/error.h"
#include "feed/p2pmessage.h"

#include <QJsonDocument>
#include <QUrlQuery>

QUrl HistoryUrl(const QUrl &base, int limit) {
    QUrl url = base;
    url.setPath(QStringLiteral("/v2/history"));
    QUrlQuery query;
    // addQueryItem appends and does not replace, so both codes stay: codes=551&codes=556&limit=N.
    query.addQueryItem(QStringLiteral("codes"), QString::number(P2PCode::QuakeInfo));
    query.addQueryItem(QStringLiteral("codes"), QString::number(P2PCode::Warning));
    query.addQueryItem(QStringLiteral("limit"), QString::number(limit));
    url.setQuery(query);
    return url;
}

QJsonArray HistoryMessages(const HttpResult &result) {
    if (!result.ok)
        throw ZentrelError(result.error);
    const QJsonDocument document = QJsonDocument::fromJson(result.body);
    if (!document.isArray())
        throw ZentrelError(QStringLiteral("the answer is not a JSON array"));
    // The API gives the newest first.
    QJsonArray oldestFirst;
    const QJsonArray newestFirst = document.array();
    // The signed index lets the loop end at -1; an empty array starts there.
    for (qsizetype i = newestFirst.size() - 1; i >= 0; --i)
        oldestFirst.append(newestFirst[i]);
    return oldestFirst;
}
