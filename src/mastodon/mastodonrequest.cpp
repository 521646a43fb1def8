/*
 * Builds the requests to the instance, sends them and puts its failures into words. The builders
 * share requestTo() for method, URL and user agent, and addToken() for the Authorization header;
 * those with a body also set bodyForLog, the form of it meant for the log. SendMastodonRequest()
 * takes the finished request, and its result can go to MastodonFailure() or
 * IsAuthorizationFailure().
 */
#include "mastodon/mastodonrequest.h"

#include "common/logplaces.h"
#include "http/servertext.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

namespace {

const QByteArray Masked = "****";

HttpRequest requestTo(const ServiceEndpoint &endpoint, const QByteArray &method,
                      const QString &path) {
    HttpRequest request;
    request.method = method;
    request.url = endpoint.url(path);
    if (!endpoint.userAgent.isEmpty())
        request.headers.append({"User-Agent", endpoint.userAgent.toUtf8()});
    return request;
}

void addToken(HttpRequest &request, const QString &token) {
    if (!token.isEmpty())
        request.headers.append({"Authorization", "Bearer " + token.toUtf8()});
}

// Encodes "&", "=" and "+" inside a name or value too, so they cannot be taken for the form's own
// separators; a space becomes %20.
QByteArray formEncoded(const QString &text) {
    return QUrl::toPercentEncoding(text);
}

// A file name that cannot end the part's header early.
QByteArray safeFileName(const QString &fileName) {
    QByteArray name = fileName.toUtf8();
    // The cast to uchar matters: bytes of non-ASCII letters may be negative as char and would then
    // count as control characters.
    for (char &c : name) {
        if (c == '"' || c == '\\' || uchar(c) < 0x20)
            c = '_';
    }
    return name;
}

} // namespace

HttpRequest MastodonFormRequest(const ServiceEndpoint &endpoint, const QString &path,
                                const FormFields &fields, const QStringList &secretFields) {
    HttpRequest request = requestTo(endpoint, "POST", path);
    request.headers.append({"Content-Type", QByteArray("application/x-www-form-urlencoded")});
    QByteArray body;
    QByteArray shown;
    // Both bodies grow in step, one with the real values and one for the log: a secret field
    // "code" with value "abc" is sent as code=abc and shown as code=****.
    for (const auto &[name, value] : fields) {
        const QByteArray separator = body.isEmpty() ? QByteArray() : QByteArray("&");
        body += separator + formEncoded(name) + '=' + formEncoded(value);
        shown += separator + formEncoded(name) + '=' +
                 (secretFields.contains(name) ? Masked : formEncoded(value));
    }
    request.body = body;
    request.bodyForLog = QString::fromLatin1(shown);
    return request;
}

HttpRequest MastodonJsonRequest(const ServiceEndpoint &endpoint, const QString &path,
                                const QJsonObject &body, const QString &token) {
    HttpRequest request = requestTo(endpoint, "POST", path);
    addToken(request, token);
    request.headers.append({"Content-Type", QByteArray("application/json")});
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // The body can be logged whole because the token travels in the header, not in it.
    request.bodyForLog = QString::fromUtf8(request.body);
    return request;
}

HttpRequest MastodonGetRequest(const ServiceEndpoint &endpoint, const QString &path,
                               const QString &token) {
    HttpRequest request = requestTo(endpoint, "GET", path);
    addToken(request, token);
    return request;
}

HttpRequest MastodonFileRequest(const ServiceEndpoint &endpoint, const QString &path,
                                const QString &token, const QString &fileName,
                                const QByteArray &mimeType, const QByteArray &data,
                                const QString &description) {
    // A random boundary for each request, so that the file's bytes will not contain it by chance.
    // Each part opens with "--" and the boundary; the last line has "--" after it as well, which
    // ends the body.
    const QByteArray boundary = "zentrel-" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    HttpRequest request = requestTo(endpoint, "POST", path);
    addToken(request, token);
    request.headers.append({"Content-Type", "multipart/form-data; boundary=" + boundary});
    if (!description.isEmpty())
        request.body = "--" + boundary +
                       "\r\nContent-Disposition: form-data; name=\"description\"\r\n"
                       "Content-Type: text/plain; charset=utf-8\r\n\r\n" +
                       description.toUtf8() + "\r\n";
    // The data goes in as it is, without any encoding; the line break after it belongs to the
    // boundary, not to the file.
    request.body += "--" + boundary +
                    "\r\n"
                    "Content-Disposition: form-data; name=\"file\"; filename=\"" +
                    safeFileName(fileName) + "\"\r\nContent-Type: " + mimeType + "\r\n\r\n" + data +
                    "\r\n--" + boundary + "--\r\n";
    // The log gets name, size and type in place of the file's bytes.
    request.bodyForLog = QStringLiteral("(%1: %2 bytes of %3)")
                             .arg(fileName)
                             .arg(data.size())
                             .arg(QString::fromLatin1(mimeType));
    if (!description.isEmpty())
        request.bodyForLog += QStringLiteral(" description=") + description;
    return request;
}

HttpResult SendMastodonRequest(const ServiceEndpoint &endpoint, const HttpRequest &request) {
    // An empty URL is answered here with BadHost, and nothing is sent.
    if (request.url.isEmpty()) {
        HttpResult refused;
        refused.error = LogMessage::BadHost;
        return refused;
    }
    return SendServiceRequest(MastodonPlace::Name, endpoint, request);
}

QString MastodonFailure(const HttpResult &result) {
    // Status 0 means that no HTTP answer came, so there is no body to look into.
    if (result.status == 0)
        return FailureText(result.error);
    const QJsonObject answer = JsonObjectOf(result.body);
    QString why = answer.value(QStringLiteral("error")).toString();
    const QString description = answer.value(QStringLiteral("error_description")).toString();
    if (!description.isEmpty())
        why += QStringLiteral(" (") + description + QLatin1Char(')');
    // An answer with error "invalid_grant" and description "expired" adds ": invalid_grant
    // (expired)" to the result's own error; a body without either adds nothing.
    return FailureText(why.isEmpty() ? result.error : result.error + QStringLiteral(": ") + why);
}

bool IsAuthorizationFailure(const HttpResult &result) {
    return result.status == 401 || result.status == 403;
}

// Empty ids and ids with a slash, a dot or a percent sign fail, so an id cannot lead a path
// elsewhere.
bool IsPlainMastodonId(const QString &id) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return plain.match(id).hasMatch();
}
