#pragma once

#include "http/accesslog.h"
#include "http/exchangebudget.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>

class HttpConnections;

// One HTTPS request and its response (HTTP/1.1), waited for in a nested
// event loop so that timers, socket messages and painting go on. With kept
// connections (HttpSettings::connections) the request goes over the one
// open to its host; otherwise over a connection of its own, closed before
// the exchange returns. Safe to run on several threads at once, each with
// its own event loop and its own kept connections.
struct HttpRequest {
    QByteArray method; // "GET" or "POST"
    QUrl url;
    HeaderList headers; // sent in this order
    QByteArray body;
    QString bodyForLog; // what the access log shows of the body
};

struct HttpSettings {
    QString caFile; // extra trusted certificates; empty for the system's alone
    // Connecting, and silence while the answer comes, may each take this
    // long; so may the whole exchange, plus the time to send the body at
    // uploadFloorBytesPerSecond. A server that drips its answer ends there.
    int timeoutMs = 20000;
    qint64 uploadFloorBytesPerSecond = 100 * 1000;
    // A larger answer is a failure; reading stops once it is known.
    qint64 maxAnswerBytes = 4 * 1024 * 1024;
    // What the exchange may spend at most of the work it belongs to: none
    // starts once it is spent, and one on the wire ends when it runs out.
    ExchangeBudget budget;
    // The destination's kept connections, used on its thread alone; none:
    // every request opens a connection of its own.
    std::shared_ptr<HttpConnections> connections;
};

struct HttpResult {
    bool ok = false;
    int status = 0;  // 0 when no answer came
    QByteArray body; // the answer's body, an error status's too
    HeaderList headers;
    // For an error status the status line ("HTTP/1.1 401 Unauthorized"),
    // otherwise the failure's message. A redirect is never followed (the
    // request's headers would go to wherever it points): it is an error
    // status like any other.
    QString error;

    // The value of a response header, its name compared without regard to case.
    QByteArray header(const QByteArray &name) const;
};

// Reads the trusted certificates now rather than at the first request, so
// that the first report after start goes out as fast as the later ones.
// Never throws: a file that cannot be read is reported by the request.
void PrepareTlsConfiguration(const QString &caFile);

// The whole exchange may take this long before it is given up.
qint64 HttpDeadlineMs(const HttpSettings &settings, qint64 bodyBytes);

// Never throws; log may be null. A request with a NUL or a line break in a
// header, or to an address that is not https, is refused unsent. A request
// whose kept connection turns out to have died before any byte of it left
// is sent once more, on a fresh connection; one whose bytes left never is.
HttpResult SendHttpRequest(const HttpRequest &request, const HttpSettings &settings,
                           AccessLog *log);
