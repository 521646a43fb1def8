/*
 * Turns one HTTP exchange into a block of text and appends it to the log file. A heading with
 * time, destination and URL authority comes first, then the Sent part, then a Recv part if there
 * is a status line and a Fail part if there is a failure text. The parts pass their text through
 * ServerText with a length limit. Separately, MaskSecrets replaces credentials in a text, which it
 * finds by their field names or their form.
 */
#include "http/accesslog.h"

#include "common/datetime.h"
#include "common/error.h"
#include "common/logfile.h"
#include "common/logplaces.h"
#include "http/servertext.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QString LineEnd = QStringLiteral("\r\n");

// Each header is limited on its own, so a very long one does not push out those after it.
QString headerLines(const HeaderList &headers) {
    QString text;
    for (const auto &[name, value] : headers)
        text +=
            ServerText(QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromUtf8(value),
                       AccessLog::MaxHeaderLength) +
            LineEnd;
    return text;
}

QString sentPart(const AccessLogExchange &exchange) {
    return QStringLiteral("Sent") + LineEnd +
           ServerText(QString::fromLatin1(exchange.method) + QLatin1Char(' ') + exchange.url,
                      AccessLog::MaxHeaderLength) +
           LineEnd + headerLines(exchange.requestHeaders) + LineEnd +
           ServerText(exchange.requestBody, AccessLog::MaxBodyLength) + LineEnd;
}

QString receivedPart(const AccessLogExchange &exchange) {
    if (exchange.statusLine.isEmpty())
        return {};
    // Never more of a huge answer than the entry can show.
    const QByteArray body = exchange.responseBody.left(AccessLog::MaxBodyLength * 4);
    // A UTF-8 character takes at most four bytes, so a body cut to 16384 bytes still decodes to at
    // least the 4096 characters shown.
    return QStringLiteral("Recv") + LineEnd +
           ServerText(exchange.statusLine, AccessLog::MaxHeaderLength) + LineEnd +
           headerLines(exchange.responseHeaders) + LineEnd +
           ServerText(QString::fromUtf8(body), AccessLog::MaxBodyLength) + LineEnd;
}

QString failurePart(const AccessLogExchange &exchange) {
    if (exchange.failure.isEmpty())
        return {};
    return QStringLiteral("Fail") + LineEnd +
           ServerText(exchange.failure, AccessLog::MaxHeaderLength) + LineEnd;
}

} // namespace

QString MaskSecrets(const QString &text) {
    static const QRegularExpression signature(QStringLiteral("(oauth_signature=\")[^\"]*"));
    // The value ends at '&', a quote or white space, so both the form and the quoted spelling are
    // covered: "oauth_token_secret=abc&x=1" becomes "oauth_token_secret=****&x=1".
    static const QRegularExpression secret(QStringLiteral("(oauth_token_secret=\"?)[^&\"\\s]*"));
    // The other services' tokens, passwords and codes, in JSON and in forms.
    static const QRegularExpression jsonField(
        QStringLiteral("(\"(accessJwt|refreshJwt|password|access_token|refresh_token|"
                       "client_secret|token|i)\"\\s*:\\s*\")(\\\\.|[^\"\\\\])*"));
    // The name must stand at the start or after '&', '?' or white space. Without that,
    // "zip_code=123" would be masked as if it were "code=123".
    static const QRegularExpression formField(
        QStringLiteral("((?:^|[&?\\s])(access_token|refresh_token|client_secret|code|password|"
                       "token|i)=)[^&\\s]*"));
    static const QRegularExpression bearer(QStringLiteral("(Bearer )\\S+"));
    // A JSON Web Token (a PDS's session tokens) wherever it stands: its
    // header always begins with the Base64 of "{\"".
    static const QRegularExpression jwt(
        QStringLiteral("\\beyJ[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]*"));
    QString masked = text;
    masked.replace(signature, QStringLiteral("\\1****"));
    masked.replace(secret, QStringLiteral("\\1****"));
    // The pattern steps over backslash escapes, so an escaped quote inside a password does not end
    // the masking early and leave the rest readable.
    masked.replace(jsonField, QStringLiteral("\\1****"));
    masked.replace(formField, QStringLiteral("\\1****"));
    masked.replace(bearer, QStringLiteral("\\1****"));
    // Nothing of the match is kept, as there is no field name in it to show.
    masked.replace(jwt, QStringLiteral("****"));
    return masked;
}

// The clock is held by reference, so one passed in must outlive the log.
AccessLog::AccessLog(QString filename, QString destination, const Clock &clock)
    : m_filename(std::move(filename)), m_destination(std::move(destination)), m_clock(clock) {}

// The switch is tested before any text is built, so a log that is off costs next to nothing.
void AccessLog::logExchange(const AccessLogExchange &exchange) {
    if (!m_enabled)
        return;
    const QString entry = FormatDateTime(m_clock.now()) + QLatin1Char(' ') + m_destination +
                          QLatin1Char(' ') + QUrl(exchange.url).authority() + LineEnd +
                          sentPart(exchange) + receivedPart(exchange) + failurePart(exchange);
    try {
        // One call: the entry reaches the file whole.
        AppendLogLine(m_filename, entry);
    } catch (const std::exception &e) {
        // A failed append is reported here and not thrown on, so a full disk, say, does not turn a
        // finished exchange into a failed one.
        WriteErrorLogQuietly(LogPlace::AccessLogAppend, ExceptionMessage(e));
    }
}
