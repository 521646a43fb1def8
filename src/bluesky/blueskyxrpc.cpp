/*
 * Builds XRPC requests, sends them and reads what their answers mean. A JSON request is a plain
 * request with a body and content type added, and both go out through the same send function. The
 * remaining functions sort a failed result by its status and the "error" and "message" fields of
 * its JSON body, so that a caller can choose between renewing the session, sending a smaller
 * picture, dropping the reply or giving up.
 */
#include "bluesky/blueskyxrpc.h"

#include "bluesky/blueskypostrecord.h"
#include "http/servertext.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace {

QString statusLineOf(const HttpResult &result) {
    return result.error.isEmpty() ? QStringLiteral("HTTP/1.1 %1").arg(result.status) : result.error;
}

// QUrlQuery takes "%3A" in a value for an escape and "+" for a blank; a
// value encoded whole reaches the server as it is.
QUrlQuery encodedQuery(const XrpcParameters &parameters) {
    QUrlQuery query;
    for (const auto &[name, value] : parameters)
        query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(name)),
                           QString::fromLatin1(QUrl::toPercentEncoding(value)));
    return query;
}

} // namespace

HttpRequest XrpcRequest(const ServiceEndpoint &endpoint, const QByteArray &method,
                        const QString &nsid, const QString &bearer,
                        const XrpcParameters &parameters) {
    HttpRequest request;
    request.method = method;
    request.url = endpoint.url(QStringLiteral("/xrpc/") + nsid, encodedQuery(parameters));
    // An empty bearer means a call without a session, as for a login; the header is then left out
    // rather than sent without a token.
    if (!bearer.isEmpty())
        request.headers.append({"Authorization", "Bearer " + bearer.toUtf8()});
    if (!endpoint.userAgent.isEmpty())
        request.headers.append({"User-Agent", endpoint.userAgent.toUtf8()});
    return request;
}

HttpRequest XrpcJsonRequest(const ServiceEndpoint &endpoint, const QString &nsid,
                            const QString &bearer, const QJsonObject &body) {
    HttpRequest request = XrpcRequest(endpoint, "POST", nsid, bearer);
    request.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.bodyForLog = QString::fromUtf8(request.body);
    return request;
}

HttpResult SendXrpc(const HttpRequest &request, const ServiceEndpoint &endpoint, AccessLog *log,
                    std::optional<qint64> retryWithin) {
    // An unusable host setting ends here with an error that names it, before anything is sent.
    if (!request.url.isValid()) {
        HttpResult result;
        result.error = QStringLiteral("the host setting is not a host name: ") + endpoint.host;
        return result;
    }
    // A caller that gives retryWithin states that the request may reach the server twice without
    // harm, as a create with a fixed record key may. Leave it empty for any other request.
    if (retryWithin)
        return SendIdempotentRequest(request, endpoint.http, log, *retryWithin);
    return SendHttpRequest(request, endpoint.http, log);
}

QString XrpcErrorName(const HttpResult &result) {
    // Empty when the answer names no error, so it can be compared without a check first.
    return JsonObjectOf(result.body).value(QStringLiteral("error")).toString();
}

QString XrpcFailure(const HttpResult &result) {
    // Status 0 stands for no HTTP answer at all, so there is no body to read and the transport's
    // error is the whole reason.
    if (result.status == 0)
        return result.error.isEmpty() ? QStringLiteral("no answer") : FailureText(result.error);
    const QJsonObject answer = JsonObjectOf(result.body);
    QString text = statusLineOf(result);
    const QString name = answer.value(QStringLiteral("error")).toString();
    const QString message = answer.value(QStringLiteral("message")).toString();
    // With no transport error, status 400, the name "InvalidRequest" and the message "Bad input"
    // give "HTTP/1.1 400: InvalidRequest: Bad input"; a part the server left out takes its colon
    // with it.
    if (!name.isEmpty())
        text += QStringLiteral(": ") + name;
    if (!message.isEmpty())
        text += QStringLiteral(": ") + message;
    return FailureText(text);
}

bool IsExpiredToken(const HttpResult &result) {
    // The name has to match as well, for a 400 or 401 can have other causes that a refresh would
    // not cure.
    return (result.status == 400 || result.status == 401) &&
           XrpcErrorName(result) == QStringLiteral("ExpiredToken");
}

// An empty result means that the refusal was not about the picture's size. Otherwise the result is
// a limit above zero that the caller can shrink the picture to.
std::optional<qint64> RefusedPictureLimit(const HttpResult &result) {
    if (result.status != 400)
        return std::nullopt;
    const QString message = JsonObjectOf(result.body).value(QStringLiteral("message")).toString();
    // Either sign is enough: the error name, or the words in the message whatever their case.
    if (XrpcErrorName(result) != QLatin1String("BlobTooLarge") &&
        !message.contains(QLatin1String("blob too big"), Qt::CaseInsensitive))
        return std::nullopt;
    // "maximum 1500000" gives 1500000. Twelve digits fit a qint64 with room to spare, and a
    // message without a number, or with 0, falls back to the older limit.
    static const QRegularExpression maximum(QStringLiteral("maximum (\\d{1,12})"));
    const QRegularExpressionMatch match = maximum.match(message);
    const qint64 limit = match.hasMatch() ? match.captured(1).toLongLong() : 0;
    return limit > 0 ? limit : BlueskyOlderPictureBytes;
}

bool RefusesReply(const HttpResult &result) {
    // A 401 or 403 is about the account's rights and a 429 about its rate, so these do not count
    // against the reply even if their text mentions one. Server errors are left out too.
    if (result.status < 400 || result.status >= 500 || result.status == 401 ||
        result.status == 403 || result.status == 429)
        return false;
    // The word boundaries let "reply" and "replies" match on their own, but not as part of a
    // longer name such as "replyRef".
    static const QRegularExpression reply(QStringLiteral("\\brepl(y|ies)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QJsonObject answer = JsonObjectOf(result.body);
    return reply.match(answer.value(QStringLiteral("message")).toString()).hasMatch() ||
           reply.match(answer.value(QStringLiteral("error")).toString()).hasMatch();
}
