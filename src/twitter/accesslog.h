#pragma once

#include "common/clock.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

using THeaderList = QList<QPair<QByteArray, QByteArray>>;

// The HTTP access log: requests and responses with time stamps, appended to
// one file while switched on. The request signature and token secrets are
// written masked, so the file never holds what would let someone post.
class TAccessLog {
public:
    explicit TAccessLog(QString filename, const Clock &clock = Clock::system());

    void SetEnabled(bool enabled) { FEnabled = enabled; }
    bool Enabled() const { return FEnabled; }
    QString Filename() const { return FFilename; }

    void LogRequest(const QByteArray &method, const QString &url, const THeaderList &headers,
                    const QString &body);
    void LogResponse(const QString &statusLine, const THeaderList &headers, const QByteArray &body);
    void LogFailure(const QString &message);

private:
    void Append(const QString &title, const QString &text);

    QString FFilename;
    const Clock &FClock;
    bool FEnabled = false;
};

// oauth_signature="..." and oauth_token_secret=... with their values replaced by "****".
QString MaskSecrets(const QString &text);
