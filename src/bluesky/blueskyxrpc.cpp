#include "bluesky/blueskyxrpc.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace {

HeaderList maskedHeaders(const HeaderList &headers) {
    HeaderList masked;
    for (const auto &[name, value] : headers)
        masked.append({name, MaskXrpcSecrets(QString::fromUtf8(value)).toUtf8()});
    return masked;
}

QString statusLineOf(const HttpResult &result) {
    return result.error.isEmpty() ? QStringLiteral("HTTP/1.1 %1").arg(result.status) : result.error;
}

} // namespace

HttpRequest XrpcRequest(const ServiceEndpoint &endpoint, const QByteArray &method,
                        const QString &nsid, const QString &bearer, const QUrlQuery &query) {
    HttpRequest request;
    request.method = method;
    request.url = endpoint.url(QStringLiteral("/xrpc/") + nsid, query);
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
    if (log)
        log->logRequest(request.method, request.url.toString(), maskedHeaders(request.headers),
                        MaskXrpcSecrets(request.bodyForLog));
    // The shared access log masks only OAuth 1.0a secrets: this call logs
    // for itself.
    HttpResult result;
    if (!request.url.isValid())
        result.error = QStringLiteral("the host setting is not a host name: ") + endpoint.host;
    else if (retryWithin)
        result = SendIdempotentRequest(request, endpoint.http, nullptr, *retryWithin);
    else
        result = SendHttpRequest(request, endpoint.http, nullptr);
    if (log) {
        if (result.status > 0)
            log->logResponse(statusLineOf(result), result.headers,
                             MaskXrpcSecrets(QString::fromUtf8(result.body)).toUtf8());
        else
            log->logFailure(result.error);
    }
    return result;
}

QString MaskXrpcSecrets(const QString &text) {
    static const QRegularExpression field(
        QStringLiteral("(\"(accessJwt|refreshJwt|password)\"\\s*:\\s*\")(\\\\.|[^\"\\\\])*"));
    static const QRegularExpression bearer(QStringLiteral("(Bearer )\\S+"));
    QString masked = text;
    masked.replace(field, QStringLiteral("\\1****"));
    masked.replace(bearer, QStringLiteral("\\1****"));
    return masked;
}

QString XrpcErrorName(const HttpResult &result) {
    return JsonObjectOf(result.body).value(QStringLiteral("error")).toString();
}

QString XrpcFailure(const HttpResult &result) {
    if (result.status == 0)
        return result.error.isEmpty() ? QStringLiteral("no answer") : result.error;
    const QJsonObject answer = JsonObjectOf(result.body);
    QString text = statusLineOf(result);
    const QString name = answer.value(QStringLiteral("error")).toString();
    const QString message = answer.value(QStringLiteral("message")).toString();
    if (!name.isEmpty())
        text += QStringLiteral(": ") + name;
    if (!message.isEmpty())
        text += QStringLiteral(": ") + message;
    return text;
}

bool IsExpiredToken(const HttpResult &result) {
    return (result.status == 400 || result.status == 401) &&
           XrpcErrorName(result) == QStringLiteral("ExpiredToken");
}

qint64 XrpcRetryAfterMs(const HttpResult &result, const QDateTime &now) {
    const qint64 asked = RetryAfterMs(result, now);
    if (asked > 0)
        return asked;
    bool isNumber = false;
    const qint64 reset = result.header("ratelimit-reset").trimmed().toLongLong(&isNumber);
    if (!isNumber)
        return 0;
    return std::max<qint64>(0, now.msecsTo(QDateTime::fromSecsSinceEpoch(reset)));
}
