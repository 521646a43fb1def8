#pragma once

#include "common/clock.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// The HTTP access log: requests and responses with time stamps, appended to
// one file while switched on. The request signature and token secrets are
// written masked, so the file never holds what would let someone post.
class AccessLog {
public:
    explicit AccessLog(QString filename, const Clock &clock = Clock::system());

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool enabled() const { return m_enabled; }
    QString filename() const { return m_filename; }

    void logRequest(const QByteArray &method, const QString &url, const HeaderList &headers,
                    const QString &body);
    void logResponse(const QString &statusLine, const HeaderList &headers, const QByteArray &body);
    void logFailure(const QString &message);

private:
    void append(const QString &title, const QString &text);

    QString m_filename;
    const Clock &m_clock;
    bool m_enabled = false;
};

// oauth_signature="..." and oauth_token_secret=... with their values replaced by "****".
QString MaskSecrets(const QString &text);
