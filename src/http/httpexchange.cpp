/*
 * Carries one request from its checks to a result. A spent budget ends it at once; otherwise the
 * headers and the scheme are checked, the bytes built, the end time fixed and the bytes sent over
 * a kept or a one-request connection. Exceptions from these steps travel up to SendHttpRequest,
 * which turns them into a failed result. The log entry is filled from the request first and from
 * the answer later, so a failed exchange can be logged too.
 */
#include "http/httpexchange.h"

#include "common/error.h"
#include "common/monotonic.h"
#include "http/connectionexchange.h"
#include "http/httpconnections.h"
#include "http/httpsconnection.h"
#include "http/requestwire.h"
#include "http/tlsconfiguration.h"

#include <algorithm>

namespace {

// The header check is ours: the bytes go out as they stand, and a line
// break would end the header there and start another.
void refuseUnsafeHeaders(const HttpRequest &request) {
    for (const auto &[name, value] : request.headers) {
        const QByteArray both = name + value;
        // The name goes into the message, so a NUL is taken out here and line breaks below; the
        // value is left out of it.
        const QString shownName = QString::fromLatin1(name).remove(QChar(0));
        if (both.contains('\0'))
            throw ZentrelError(
                QStringLiteral("The header %1 holds a NUL character; nothing was sent.")
                    .arg(shownName));
        if (both.contains('\r') || both.contains('\n'))
            throw ZentrelError(
                QStringLiteral("The header %1 holds a line break; nothing was sent.")
                    .arg(QString(shownName).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'))));
    }
}

void refuseOtherSchemes(const HttpRequest &request) {
    if (request.url.scheme() != QLatin1String("https") || request.url.host().isEmpty())
        throw ZentrelError(
            QStringLiteral("%1 is not an HTTPS address; nothing was sent.")
                .arg(request.url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
}

// Over the destination's kept connection to the host; once more over a
// fresh one when it had died before the request left.
ConnectionExchange sendKept(HttpConnections &connections, const HttpRequest &request,
                            const QByteArray &bytes, const HttpSettings &settings, qint64 endAtMs) {
    HttpsConnection &connection = connections.to(request.url);
    ConnectionExchange exchange = ExchangeOn(connection, bytes, settings, endAtMs);
    if (!exchange.diedBeforeSending)
        return exchange;
    // Both tries share endAtMs, so the second has only the time that is left. Its outcome is
    // returned whatever it is, which limits a request to two tries.
    connections.countResent();
    return ExchangeOn(connection, bytes, settings, endAtMs);
}

ConnectionExchange sendOnce(const HttpRequest &request, const QByteArray &bytes,
                            const HttpSettings &settings, qint64 endAtMs) {
    // A local object: its destructor aborts the socket if one is still there, on a throw too.
    HttpsConnection connection(HttpsOrigin::of(request.url), settings.caFile,
                               HttpsConnection::Keeping::OneRequest);
    return ExchangeOn(connection, bytes, settings, endAtMs);
}

HttpResult exchange(const HttpRequest &request, const HttpSettings &settings,
                    AccessLogExchange &entry) {
    refuseUnsafeHeaders(request);
    refuseOtherSchemes(request);
    const QByteArray bytes = RequestBytes(request);
    const qint64 endAtMs = ProcessMonotonicMs() + HttpDeadlineMs(settings, request.body.size());
    const ConnectionExchange done =
        settings.connections ? sendKept(*settings.connections, request, bytes, settings, endAtMs)
                             : sendOnce(request, bytes, settings, endAtMs);
    // Without a status line no answer began, and the entry keeps only what the request put there.
    if (!done.statusLine.isEmpty()) {
        entry.statusLine = done.statusLine;
        entry.responseHeaders = done.result.headers;
        entry.responseBody = done.result.body;
    }
    return done.result;
}

// The entry takes bodyForLog, not body, so the caller decides what the log shows of the data sent.
AccessLogExchange logEntryFor(const HttpRequest &request) {
    AccessLogExchange entry;
    entry.method = request.method;
    entry.url = request.url.toString();
    entry.requestHeaders = request.headers;
    entry.requestBody = request.bodyForLog;
    return entry;
}

} // namespace

// The first match wins when a header is repeated. A missing header and one with an empty value
// both give an empty array.
QByteArray HttpResult::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// With the default settings a body of 4,000,000 bytes gets 20000 + 4000000 * 1000 / 100000 = 60000
// ms. A rate below 1 counts as 1, which rules out a division by zero.
qint64 HttpDeadlineMs(const HttpSettings &settings, qint64 bodyBytes) {
    const qint64 rate = std::max<qint64>(settings.uploadFloorBytesPerSecond, 1);
    return settings.timeoutMs + bodyBytes * 1000 / rate;
}

void PrepareTlsConfiguration(const QString &caFile) {
    try {
        TlsConfiguration(caFile);
    } catch (const std::exception &) {
        // The request that needs it reports the failure.
    }
}

HttpResult SendHttpRequest(const HttpRequest &request, const HttpSettings &settings,
                           AccessLog *log) {
    // Tested before the entry is made, so a request refused here leaves nothing in the access log.
    if (settings.budget.spent()) {
        HttpResult refused;
        refused.error = (settings.budget.stopped() ? ExchangeText::Closing : ExchangeText::TooOld) +
                        ExchangeText::NothingSent;
        return refused;
    }
    AccessLogExchange entry = logEntryFor(request);
    HttpResult result;
    try {
        result = exchange(request, settings, entry);
    } catch (const std::exception &e) {
        result = HttpResult();
        result.error = ExceptionMessage(e);
    }
    if (log) {
        entry.failure = result.ok ? QString() : result.error;
        log->logExchange(entry);
    }
    return result;
}
