#pragma once

#include "http/accesslog.h"
#include "http/httpexchange.h"

class HttpsConnection;

struct ConnectionExchange {
    HttpResult result;
    QString statusLine; // as the access log shows it; empty when no answer began
    // The connection was open before the request and died before any byte
    // of the request left: nothing reached the server, so it may be sent
    // again on a fresh connection.
    bool diedBeforeSending = false;
};

// Sends one request (RequestBytes, in one write) on the connection, opening
// it first when it is not open, and reads the answer; waits in a nested
// event loop until the answer is whole, the connection fails, nothing moves
// for settings.timeoutMs, endAtMs (process monotonic time) or the budget's
// end passes, or Zentrel is closing. Hands the connection back, kept open
// when the answer allows. Throws ZentrelError when the CA file cannot be read.
ConnectionExchange ExchangeOn(HttpsConnection &connection, const QByteArray &requestBytes,
                              const HttpSettings &settings, qint64 endAtMs);

// Ends of an exchange cut short that other places name too.
namespace ExchangeText {
extern const QString TooOld;
extern const QString Closing;
extern const QString NothingSent;
} // namespace ExchangeText
