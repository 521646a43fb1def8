/*
 * Finds or makes one connection per host and port, so that requests to the same origin share it.
 */
#include "http/httpconnections.h"

HttpConnections::HttpConnections(QString caFile) : m_caFile(std::move(caFile)) {}

HttpConnections::~HttpConnections() = default;

void HttpConnections::warm(const QUrl &url) {
    try {
        to(url).open();
    } catch (const std::exception &) {
        // The first request meets the failure again and reports it.
    }
}

HttpsConnection &HttpConnections::to(const QUrl &url) {
    const HttpsOrigin origin = HttpsOrigin::of(url);
    for (const Kept &kept : m_kept) {
        if (kept.origin == origin)
            return *kept.connection;
    }
    // Kept through a unique_ptr, the connection stays where it is when the vector grows, so
    // references handed out earlier remain valid.
    m_kept.push_back({origin, std::make_unique<HttpsConnection>(
                                  origin, m_caFile, HttpsConnection::Keeping::KeptOpen)});
    return *m_kept.back().connection;
}
