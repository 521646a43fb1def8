#pragma once

#include "http/httpsconnection.h"

#include <QString>
#include <QUrl>
#include <memory>
#include <vector>

// The kept connections of one destination, one per origin (X's API and
// upload hosts, or the one host of another service). The first use makes
// each connection, on the calling thread, where it then lives: a
// destination creates them on its own thread (in warmUp()) and uses them
// there alone.
class HttpConnections {
public:
    explicit HttpConnections(QString caFile);
    ~HttpConnections();
    HttpConnections(const HttpConnections &) = delete;
    HttpConnections &operator=(const HttpConnections &) = delete;

    // Opens the connection to the URL's origin ahead of the first request.
    // Never throws: a failure is met again, and told, by that request.
    void warm(const QUrl &url);
    // The connection to the URL's origin, made on first use.
    HttpsConnection &to(const QUrl &url);

    // Requests sent again because their kept connection had died unnoticed.
    int resent() const { return m_resent; }
    void countResent() { ++m_resent; }

private:
    struct Kept {
        HttpsOrigin origin;
        std::unique_ptr<HttpsConnection> connection;
    };

    const QString m_caFile;
    std::vector<Kept> m_kept;
    int m_resent = 0;
};
