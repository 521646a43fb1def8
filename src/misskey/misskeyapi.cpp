/*
 * Builds the HTTP requests of the Misskey API, sends them and turns the answers into values and
 * log texts. MisskeyJsonCall() and MisskeyUploadCall() both start from apiRequest() and add a body
 * of their own kind; SendMisskeyCall() sends the result, and a failed one goes to MisskeyFailure()
 * together with the name of the call. No state is kept between calls. Beside each body goes a
 * bodyForLog, the text meant for the access log.
 */
#include "misskey/misskeyapi.h"

#include "http/multipartbody.h"
#include "http/servertext.h"
#include "http/servervalues.h"

#include <QDateTime>
#include <QJsonDocument>

namespace {

const QString Masked = QStringLiteral("****");

QPair<QByteArray, QByteArray> header(const QByteArray &name, const QByteArray &value) {
    return {name, value};
}

// Adds no Content-Type, since that depends on the body: each builder appends its own.
// MisskeyAuthorization tests the url of the finished request for emptiness to tell an unusable
// host before anything is sent.
HttpRequest apiRequest(const ServiceEndpoint &endpoint, const QString &name) {
    HttpRequest request;
    request.method = "POST";
    request.url = endpoint.url(QStringLiteral("/api/") + name);
    if (!endpoint.userAgent.isEmpty())
        request.headers.append(header("User-Agent", endpoint.userAgent.toUtf8()));
    return request;
}

// A body that holds no "error" object gives an empty object here, so the values read from it come
// out empty too.
QJsonObject errorOf(const HttpResult &result) {
    return JsonObjectOf(result.body).value(QStringLiteral("error")).toObject();
}

// Empty for a call MisskeyPermissionOf() does not know, such as a MiAuth check, so that the
// failure text never names a permission that is blank.
QString lackedPermission(const QString &call) {
    const QString permission = MisskeyPermissionOf(call);
    if (permission.isEmpty())
        return {};
    return QStringLiteral(" (the token lacks the permission %1 that %2 needs: make a token with "
                          "%3)")
        .arg(permission, call, MisskeyPermissions);
}

} // namespace

QString MisskeyPermissionOf(const QString &call) {
    if (call == QLatin1String("i"))
        return QStringLiteral("read:account");
    if (call == QLatin1String("notes/create"))
        return QStringLiteral("write:notes");
    if (call == QLatin1String("drive/files/create"))
        return QStringLiteral("write:drive");
    return {};
}

// params is taken by value: the token is put into this copy, and the caller's object stays free of
// it.
HttpRequest MisskeyJsonCall(const ServiceEndpoint &endpoint, const QString &name,
                            QJsonObject params, const QString &token) {
    HttpRequest request = apiRequest(endpoint, name);
    request.headers.append(header("Content-Type", "application/json"));
    if (!token.isEmpty())
        params.insert(QStringLiteral("i"), token);
    request.body = QJsonDocument(params).toJson(QJsonDocument::Compact);
    request.bodyForLog = QString::fromUtf8(request.body); // the log masks "i"
    return request;
}

HttpRequest MisskeyUploadCall(const ServiceEndpoint &endpoint, const QString &token,
                              const QString &fileName, const QByteArray &data,
                              const QString &comment) {
    HttpRequest request = apiRequest(endpoint, QStringLiteral("drive/files/create"));
    MultipartBody body;
    body.addText("i", token);
    if (!comment.isEmpty())
        body.addText("comment", comment);
    body.addFile("file", fileName, data);
    request.headers.append(header("Content-Type", body.contentType()));
    request.body = body.finish();
    // The body holds the token and the raw bytes of the file, so the log gets a summary made by
    // hand instead: the mask, the file's name and its size.
    request.bodyForLog =
        QStringLiteral("i=%1, file=%2 (%3 bytes)").arg(Masked, fileName).arg(data.size());
    if (!comment.isEmpty())
        request.bodyForLog += QStringLiteral(", comment=") + comment;
    return request;
}

HttpResult SendMisskeyCall(const ServiceEndpoint &endpoint, const HttpRequest &request) {
    return SendServiceRequest(QStringLiteral("Misskey"), endpoint, request);
}

QString MisskeyErrorCode(const HttpResult &result) {
    return errorOf(result).value(QStringLiteral("code")).toString();
}

QString MisskeyFailure(const HttpResult &result, const QString &call) {
    const QJsonObject error = errorOf(result);
    const QString code = MisskeyErrorCode(result);
    // Without an error code there is nothing of Misskey's to quote, for example when no answer
    // came or a proxy answered with a page of its own.
    if (result.status == 0 || code.isEmpty())
        return result.error.isEmpty() ? QStringLiteral("HTTP %1").arg(result.status)
                                      : FailureText(result.error);
    // The code and the message are filled in by one arg() call, so a "%1" inside the server's code
    // is not taken for a place to fill.
    QString failure = ServerText(QStringLiteral("%1 %2: %3")
                                     .arg(result.status)
                                     .arg(code, error.value(QStringLiteral("message")).toString()));
    if (code == QLatin1String("PERMISSION_DENIED"))
        failure += lackedPermission(call);
    // Rounded up to whole seconds, so the text never names a shorter wait than asked: 1500 ms
    // gives 2499 / 1000 = 2 s.
    const qint64 waitMs = RetryAfterMs(result, QDateTime::currentDateTimeUtc());
    if (result.status == 429 && waitMs > 0)
        failure += QStringLiteral(" (the server asks to wait %1 s)").arg((waitMs + 999) / 1000);
    return failure;
}

QString MisskeyUserName(const QJsonObject &user) {
    const QString name = user.value(QStringLiteral("username")).toString();
    return NameProblem(name).isEmpty() ? QLatin1Char('@') + name : QString();
}

// Tells a missing name apart from one that is refused. It is empty exactly when the name is there
// and NameProblem() has nothing against it, so callers check this before they use
// MisskeyUserName().
QString MisskeyUserProblem(const QJsonObject &user) {
    const QString name = user.value(QStringLiteral("username")).toString();
    if (name.isEmpty())
        return QStringLiteral("the server's answer names no user");
    const QString problem = NameProblem(name);
    return problem.isEmpty() ? QString() : RefusedServerValue(QStringLiteral("username"), problem);
}
