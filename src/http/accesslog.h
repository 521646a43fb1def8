#pragma once

#include "common/clock.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One HTTP exchange as the access log shows it.
struct AccessLogExchange {
    QByteArray method;
    QString url;
    HeaderList requestHeaders;
    QString requestBody; // what the request's bodyForLog shows
    QString statusLine;  // empty when no answer came
    HeaderList responseHeaders;
    QByteArray responseBody;
    QString failure; // empty when the exchange worked
};

// The HTTP access log: one entry per exchange, appended to one file while
// switched on. An entry names the time, the destination and the host, then
// what was sent, what came back and why it failed, and is written whole, so
// that exchanges of several threads never mix. Tokens, passwords and the
// request signature are masked, so the file never holds what would let
// someone post; what a server sent is cut and kept to one line a header and
// one for the body (ServerText), so an answer can neither flood the file nor
// forge an entry.
class AccessLog {
public:
    // The longest body and header line an entry shows.
    static constexpr qsizetype MaxBodyLength = 4096;
    static constexpr qsizetype MaxHeaderLength = 1024;

    // destination: whose exchanges these are ("Twitter", "Mastodon", ...).
    AccessLog(QString filename, QString destination, const Clock &clock = Clock::system());

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool enabled() const { return m_enabled; }
    QString filename() const { return m_filename; }

    void logExchange(const AccessLogExchange &exchange);

private:
    QString m_filename;
    QString m_destination;
    const Clock &m_clock;
    bool m_enabled = false;
};

// oauth_signature="...", oauth_token_secret=..., the other services' tokens,
// passwords and codes (in JSON, forms and "Bearer" headers) and JSON Web
// Tokens, with their values replaced by "****".
QString MaskSecrets(const QString &text);
