#pragma once

#include "http/accesslog.h"
#include "http/exchangebudget.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// One HTTPS request and its response, waited for in a nested event loop so
// that timers, socket messages and painting go on. Every exchange uses a
// connection of its own and closes it before it returns. Safe to run on
// several threads at once, each with its own event loop.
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

// Never throws; log may be null. A request with a NUL in a header is refused
// unsent.
HttpResult SendHttpRequest(const HttpRequest &request, const HttpSettings &settings,
                           AccessLog *log);
