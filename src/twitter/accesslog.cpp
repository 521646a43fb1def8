/*
 * Writes HTTP traffic to a log file as time-stamped entries headed Sent, Recv or Fail. The three
 * Log methods only build text; each hands it to Append, which checks the switch, masks the text
 * and writes it. Masking at that one point means URL, headers and body go through the same two
 * patterns.
 */
#include "twitter/accesslog.h"

#include "common/datetime.h"
#include "common/error.h"
#include "common/logfile.h"

#include <QFile>
#include <QRegularExpression>

namespace {

QString headerLines(const THeaderList &headers) {
    QString text;
    for (const auto &[name, value] : headers)
        text += QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromUtf8(value) +
                QStringLiteral("\r\n");
    return text;
}

} // namespace

QString MaskSecrets(const QString &text) {
    static const QRegularExpression signature(QStringLiteral("(oauth_signature=\")[^\"]*"));
    // The quote is optional so that quoted and form notation both match:
    // oauth_token_secret=abc&x=1 becomes oauth_token_secret=****&x=1. Group 1 is put back, which
    // keeps the name readable.
    static const QRegularExpression secret(QStringLiteral("(oauth_token_secret=\"?)[^&\"\\s]*"));
    QString masked = text;
    masked.replace(signature, QStringLiteral("\\1****"));
    masked.replace(secret, QStringLiteral("\\1****"));
    return masked;
}

TAccessLog::TAccessLog(QString filename, const Clock &clock)
    : FFilename(std::move(filename)), FClock(clock) {}

void TAccessLog::LogRequest(const QByteArray &method, const QString &url,
                            const THeaderList &headers, const QString &body) {
    // The empty line between headers and body is written even when the body is empty.
    Append(QStringLiteral("Sent"), QString::fromLatin1(method) + QLatin1Char(' ') + url +
                                       QStringLiteral("\r\n") + headerLines(headers) +
                                       QStringLiteral("\r\n") + body);
}

void TAccessLog::LogResponse(const QString &statusLine, const THeaderList &headers,
                             const QByteArray &body) {
    Append(QStringLiteral("Recv"), statusLine + QStringLiteral("\r\n") + headerLines(headers) +
                                       QStringLiteral("\r\n") + QString::fromUtf8(body));
}

void TAccessLog::LogFailure(const QString &message) {
    Append(QStringLiteral("Fail"), message);
}

void TAccessLog::Append(const QString &title, const QString &text) {
    if (!FEnabled)
        return;
    // A log that can't be written must not break the request being logged, so the error goes to
    // the error log instead.
    try {
        AppendLogLine(FFilename, FormatDateTime(FClock.now()) + QLatin1Char(' ') + title +
                                     QStringLiteral("\r\n") + MaskSecrets(text) +
                                     QStringLiteral("\r\n"));
    } catch (const std::exception &e) {
        try {
            WriteErrorLog(QStringLiteral("TAccessLog.Append"), ExceptionMessage(e));
        } catch (const std::exception &) {
            // Both files unwritable: nothing left to tell.
        }
    }
}
