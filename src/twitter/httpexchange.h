#pragma once

#include "twitter/accesslog.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// One HTTPS request and its response, waited for in a nested event loop so
// that timers, socket messages and painting go on. Every exchange uses a
// connection of its own and closes it before it returns.
struct HttpRequest {
    QByteArray method; // "GET" or "POST"
    QUrl url;
    HeaderList headers; // sent in this order
    QByteArray body;
    QString bodyForLog; // what the access log shows of the body
};

struct HttpSettings {
    QString caFile; // extra trusted certificates; empty for the system's alone
    int timeoutMs = 20000;
};

struct HttpResult {
    bool ok = false;
    int status = 0;  // 0 when no answer came
    QByteArray body; // the answer's body, an error status's too
    HeaderList headers;
    // For an error status the status line ("HTTP/1.1 401 Unauthorized"),
    // otherwise the failure's message.
    QString error;

    // The value of a response header, its name compared without regard to case.
    QByteArray header(const QByteArray &name) const;
};

// Reads the trusted certificates now rather than at the first request, so
// that the first report after start goes out as fast as the later ones.
// Never throws: a file that cannot be read is reported by the request.
void PrepareTlsConfiguration(const QString &caFile);

// Never throws; log may be null.
HttpResult SendHttpRequest(const HttpRequest &request, const HttpSettings &settings,
                           AccessLog *log);
