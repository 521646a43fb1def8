#pragma once

#include "http/httpexchange.h"

#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>
#include <optional>

// Where an account on a service lives (Mastodon, Misskey, Bluesky) and how
// to reach it: always HTTPS, the certificate always verified.
struct ServiceEndpoint {
    QString host;          // "mastodon.example" or "127.0.0.1:8443"
    HttpSettings http;     // extra trusted certificates, time-outs
    QString accessLogFile; // empty while the access log is off
    QString userAgent;

    // https://<host><path>?<query>; an empty URL when the host is not a
    // plain host name with an optional port (see ServiceBaseUrl).
    QUrl url(const QString &path, const QUrlQuery &query = {}) const;
};

// https://<host>/ for a host name or address with an optional port, as the
// user typed it (surrounding spaces and a trailing "/" ignored). Anything
// else (a scheme, a path, a user name, a query) is refused, so that a
// setting can never send a token somewhere the user did not name.
std::optional<QUrl> ServiceBaseUrl(const QString &host);

// Kept connections for the endpoint's requests (HttpSettings::connections),
// the one to its host opening now, so that the first post finds it ready.
// Call it on the thread that sends the requests. Never throws; a host that
// is not valid is not connected to.
std::shared_ptr<HttpConnections> WarmConnections(const ServiceEndpoint &endpoint);

// Sends a request that the service can tell apart from a repeat (it carries
// an idempotency key or a record key). When no answer comes or the server
// fails (5xx), it is sent again, at most twice, while msUntilStale (counted
// from the call; -1 for no limit) and the settings' budget have not run
// out. Anything else is returned at once.
HttpResult SendIdempotentRequest(const HttpRequest &request, const HttpSettings &settings,
                                 AccessLog *log, qint64 msUntilStale);

// Sends a request to the service (destination: its name in the access log),
// written to the endpoint's access log when it names one (which masks tokens
// and passwords). With retryWithin, the request is one the service can tell
// apart from a repeat and is sent as SendIdempotentRequest does. The caller
// checks that the URL is valid.
HttpResult SendServiceRequest(const QString &destination, const ServiceEndpoint &endpoint,
                              const HttpRequest &request,
                              std::optional<qint64> retryWithin = std::nullopt);

// How long the service asked to wait: Retry-After in seconds or as an HTTP
// date, else a rate-limit reset time (x-ratelimit-reset or ratelimit-reset,
// epoch seconds or an ISO date); 0 when it said nothing. A figure beyond
// 10^15 seconds is taken as that, so that none overflows.
qint64 RetryAfterMs(const HttpResult &result, const QDateTime &now);

// The answer's body as a JSON object; an empty one for anything else.
QJsonObject JsonObjectOf(const QByteArray &body);

// An id as a server gives it: a string, or a whole number not below 0
// (some servers send their ids as numbers); empty for anything else.
QString JsonIdText(const QJsonValue &value);

// "Bearer <token>" and the JSON content type, the headers most calls carry.
HeaderList BearerJsonHeaders(const QString &token);
