#include "http/accesslog.h"

#include "common/datetime.h"
#include "common/error.h"
#include "common/logfile.h"
#include "common/logplaces.h"

#include <QFile>
#include <QRegularExpression>

namespace {

QString headerLines(const HeaderList &headers) {
    QString text;
    for (const auto &[name, value] : headers)
        text += QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromUtf8(value) +
                QStringLiteral("\r\n");
    return text;
}

} // namespace

QString MaskSecrets(const QString &text) {
    static const QRegularExpression signature(QStringLiteral("(oauth_signature=\")[^\"]*"));
    static const QRegularExpression secret(QStringLiteral("(oauth_token_secret=\"?)[^&\"\\s]*"));
    // The other services' tokens, passwords and codes, in JSON and in forms.
    static const QRegularExpression jsonField(
        QStringLiteral("(\"(accessJwt|refreshJwt|password|access_token|client_secret|token|i)\""
                       "\\s*:\\s*\")(\\\\.|[^\"\\\\])*"));
    static const QRegularExpression formField(QStringLiteral(
        "((?:^|[&?\\s])(access_token|client_secret|code|password|token|i)=)[^&\\s]*"));
    static const QRegularExpression bearer(QStringLiteral("(Bearer )\\S+"));
    QString masked = text;
    masked.replace(signature, QStringLiteral("\\1****"));
    masked.replace(secret, QStringLiteral("\\1****"));
    masked.replace(jsonField, QStringLiteral("\\1****"));
    masked.replace(formField, QStringLiteral("\\1****"));
    masked.replace(bearer, QStringLiteral("\\1****"));
    return masked;
}

AccessLog::AccessLog(QString filename, const Clock &clock)
    : m_filename(std::move(filename)), m_clock(clock) {}

void AccessLog::logRequest(const QByteArray &method, const QString &url, const HeaderList &headers,
                           const QString &body) {
    append(QStringLiteral("Sent"), QString::fromLatin1(method) + QLatin1Char(' ') + url +
                                       QStringLiteral("\r\n") + headerLines(headers) +
                                       QStringLiteral("\r\n") + body);
}

void AccessLog::logResponse(const QString &statusLine, const HeaderList &headers,
                            const QByteArray &body) {
    append(QStringLiteral("Recv"), statusLine + QStringLiteral("\r\n") + headerLines(headers) +
                                       QStringLiteral("\r\n") + QString::fromUtf8(body));
}

void AccessLog::logFailure(const QString &message) {
    append(QStringLiteral("Fail"), message);
}

void AccessLog::append(const QString &title, const QString &text) {
    if (!m_enabled)
        return;
    try {
        AppendLogLine(m_filename, FormatDateTime(m_clock.now()) + QLatin1Char(' ') + title +
                                      QStringLiteral("\r\n") + MaskSecrets(text) +
                                      QStringLiteral("\r\n"));
    } catch (const std::exception &e) {
        try {
            WriteErrorLog(LogPlace::AccessLogAppend, ExceptionMessage(e));
        } catch (const std::exception &) {
            // Both files unwritable: nothing left to tell.
        }
    }
}
