/*
 * Turns a typed host into an HTTPS base URL, sends requests to services and reads waits, objects
 * and ids from their answers. ServiceEndpoint::url and WarmConnections both go through
 * ServiceBaseUrl, so a refused host gives an empty URL and no warmed connection.
 * SendServiceRequest sets up the access log, then sends once or hands over to
 * SendIdempotentRequest, which repeats failed sends within a deadline and the budget.
 */
#include "http/serviceendpoint.h"

#include "common/monotonic.h"
#include "http/httpconnections.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <algorithm>

namespace {

constexpr int MaxRetries = 2;
constexpr qint64 RetryPauseMs = 500;
// Far beyond any wait Zentrel keeps (it says what the server asked), small
// enough to count in milliseconds without overflow.
constexpr qint64 MaxRetryAfterSeconds = 1000000000000000LL;

// Status 0 stands for no answer; a 4xx is final, since repeating the same request would not mend
// it.
bool worthRetrying(const HttpResult &result) {
    return result.status == 0 || result.status >= 500;
}

} // namespace

std::optional<QUrl> ServiceBaseUrl(const QString &host) {
    QString text = host.trimmed();
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    // A name or an IPv4 address, or an IPv6 one in brackets, and a port.
    static const QRegularExpression plainHost(QStringLiteral(
        "^([A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?|\\[[0-9A-Fa-f:.]+\\])(:[0-9]{1,5})?$"));
    if (!plainHost.match(text).hasMatch())
        return std::nullopt;
    QUrl url(QStringLiteral("https://") + text + QLatin1Char('/'), QUrl::StrictMode);
    // The pattern lets through five digits, so "h:99999" and "h:0" are refused here; without a
    // port, port() is -1 and passes.
    if (!url.isValid() || url.host().isEmpty() || url.port() > 65535 || url.port() == 0)
        return std::nullopt;
    return url;
}

QUrl ServiceEndpoint::url(const QString &path, const QUrlQuery &query) const {
    const std::optional<QUrl> base = ServiceBaseUrl(host);
    if (!base)
        return {};
    QUrl url = *base;
    url.setPath(path);
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

std::shared_ptr<HttpConnections> WarmConnections(const ServiceEndpoint &endpoint) {
    auto connections = std::make_shared<HttpConnections>(endpoint.http.caFile);
    if (const std::optional<QUrl> base = ServiceBaseUrl(endpoint.host))
        connections->warm(*base);
    return connections;
}

HttpResult SendIdempotentRequest(const HttpRequest &request, const HttpSettings &settings,
                                 AccessLog *log, qint64 msUntilStale) {
    // The deadline is fixed before the first send, so time spent sending counts too. With
    // msUntilStale 2000 and a first try that fails after 1600 ms, the 500 ms pause would end at
    // 2100, so no retry follows.
    const qint64 staleAt = msUntilStale < 0 ? -1 : ProcessMonotonicMs() + msUntilStale;
    HttpResult result = SendHttpRequest(request, settings, log);
    for (int retry = 1; retry <= MaxRetries && worthRetrying(result); ++retry) {
        // 500 ms before the first retry, 1000 ms before the second.
        const qint64 pause = RetryPauseMs * retry;
        if (staleAt >= 0 && ProcessMonotonicMs() + pause >= staleAt)
            break;
        // A pause that would use up the budget is not begun; the last failed result is returned
        // instead.
        if (settings.budget.msLeft() <= pause || !settings.budget.sleep(pause))
            break;
        result = SendHttpRequest(request, settings, log);
    }
    return result;
}

HttpResult SendServiceRequest(const QString &destination, const ServiceEndpoint &endpoint,
                              const HttpRequest &request, std::optional<qint64> retryWithin) {
    AccessLog log(endpoint.accessLogFile, destination);
    log.setEnabled(!endpoint.accessLogFile.isEmpty());
    // Tests whether a limit was given, not its value: 0 and -1 also choose the idempotent path.
    return retryWithin ? SendIdempotentRequest(request, endpoint.http, &log, *retryWithin)
                       : SendHttpRequest(request, endpoint.http, &log);
}

qint64 RetryAfterMs(const HttpResult &result, const QDateTime &now) {
    const QByteArray retryAfter = result.header("Retry-After").trimmed();
    bool isNumber = false;
    const qint64 seconds = retryAfter.toLongLong(&isNumber);
    // The cap comes before the multiplication: 10^15 seconds become 10^18 ms, which still fits in
    // 64 bits. A negative number falls through to the date and reset headers.
    if (isNumber && seconds >= 0)
        return std::min(seconds, MaxRetryAfterSeconds) * 1000;
    QDateTime when;
    if (!retryAfter.isEmpty()) {
        // An HTTP date ends in "GMT", which the RFC 2822 reader does not know.
        QString date = QString::fromLatin1(retryAfter);
        if (date.endsWith(QLatin1String(" GMT")))
            date = date.chopped(4) + QStringLiteral(" +0000");
        when = QDateTime::fromString(date, Qt::RFC2822Date);
    }
    QByteArray reset = result.header("x-ratelimit-reset").trimmed();
    if (reset.isEmpty())
        reset = result.header("ratelimit-reset").trimmed(); // a PDS's name for it
    // The reset time counts only when Retry-After gave neither a usable number nor a valid date.
    if (!when.isValid() && !reset.isEmpty()) {
        const qint64 epoch = reset.toLongLong(&isNumber);
        when = isNumber ? QDateTime::fromSecsSinceEpoch(epoch)
                        : QDateTime::fromString(QString::fromLatin1(reset), Qt::ISODateWithMs);
    }
    if (!when.isValid())
        return 0;
    // A time already past gives 0, not a negative wait.
    return std::clamp<qint64>(now.msecsTo(when), 0, MaxRetryAfterSeconds * 1000);
}

QJsonObject JsonObjectOf(const QByteArray &body) {
    return QJsonDocument::fromJson(body).object();
}

QString JsonIdText(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    // Qt keeps a whole number that fits in 64 bits exactly.
    const qint64 none = -1;
    // A fraction or a number beyond 64 bits also yields none: 42 gives "42", while 4.5 and -3 give
    // an empty text.
    const qint64 number = value.toInteger(none);
    return value.isDouble() && number >= 0 ? QString::number(number) : QString();
}

HeaderList BearerJsonHeaders(const QString &token) {
    return {{"Authorization", "Bearer " + token.toUtf8()}, {"Content-Type", "application/json"}};
}
