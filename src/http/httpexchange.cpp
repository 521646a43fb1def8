#include "http/httpexchange.h"

#include "common/error.h"
#include "http/oneshotbody.h"
#include "http/tlsconfiguration.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

QNetworkRequest networkRequest(const HttpRequest &request, const HttpSettings &settings) {
    QNetworkRequest result(request.url);
    for (const auto &[name, value] : request.headers)
        result.setRawHeader(name, value);
    // HTTP/1.1 only: the status line of an error names this version.
    result.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // A redirect would carry the Authorization header to another host.
    result.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                        QNetworkRequest::ManualRedirectPolicy);
    // Aborts when nothing moves for this long: while connecting and while reading.
    result.setTransferTimeout(settings.timeoutMs);
    result.setSslConfiguration(TlsConfiguration(settings.caFile));
    return result;
}

QString statusLine(const QNetworkReply *reply) {
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray reason =
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    return QStringLiteral("HTTP/1.1 ") + QString::number(code) + QLatin1Char(' ') +
           QString::fromLatin1(reason);
}

bool isSuccessStatus(const QNetworkReply *reply) {
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return code >= 200 && code <= 299;
}

// Why we cut an exchange short ourselves.
enum class Cut { None, Deadline, TooLarge };

// Besides our own cuts, a cancelled reply ran into the transfer time-out.
bool isTimeout(QNetworkReply::NetworkError error) {
    return error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError;
}

HttpResult outcome(QNetworkReply *reply, bool connected, Cut cut, qint64 maxAnswerBytes) {
    HttpResult result;
    const QNetworkReply::NetworkError error = reply->error();
    const bool hasStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (hasStatus) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.headers = reply->rawHeaderPairs();
    }
    if (cut == Cut::TooLarge)
        result.error = QStringLiteral("The answer is larger than %1 bytes.").arg(maxAnswerBytes);
    else if (cut == Cut::Deadline || isTimeout(error))
        result.error =
            connected ? QStringLiteral("Read timed out.") : QStringLiteral("Connect timed out.");
    else if (hasStatus && !isSuccessStatus(reply)) {
        result.error = statusLine(reply);
        result.body = reply->readAll();                    // the server's explanation
    } else if (error == QNetworkReply::ContentReSendError) // see OneShotBody
        result.error = QStringLiteral("Connection closed before the answer arrived.");
    else if (error != QNetworkReply::NoError || !hasStatus)
        result.error = reply->errorString();
    else {
        result.ok = true;
        result.body = reply->readAll();
    }
    return result;
}

// Calls cutShort once the answer is known to be larger than allowed: by its
// announced length, or by what has come. The read buffer holds one byte more
// than allowed, so that going over shows; Qt stops reading when it is full.
void watchAnswerSize(QNetworkReply *reply, qint64 maxAnswerBytes, const QObject &scope,
                     const std::function<void()> &cutShort) {
    reply->setReadBufferSize(maxAnswerBytes + 1);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &scope, [=] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > maxAnswerBytes)
            cutShort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &scope, [=](qint64 received, qint64) {
        if (received > maxAnswerBytes || reply->bytesAvailable() > maxAnswerBytes)
            cutShort();
    });
}

// Waits for the reply, cutting it short at the deadline or once the answer
// is known to be too large; says which, if either, happened.
Cut waitUntilFinished(QNetworkReply *reply, qint64 deadlineMs, qint64 maxAnswerBytes) {
    Cut cut = Cut::None;
    auto cutShort = [reply, &cut](Cut why) {
        if (cut != Cut::None || reply->isFinished())
            return;
        cut = why;
        reply->abort();
    };
    // The connections end with this function, which owns what they refer to.
    const QObject scope;
    watchAnswerSize(reply, maxAnswerBytes, scope, [&] { cutShort(Cut::TooLarge); });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] { cutShort(Cut::Deadline); });
    deadline.start(int(std::min<qint64>(deadlineMs, std::numeric_limits<int>::max())));
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return cut;
}

// The header check is ours; Qt would send a NUL as it stands.
void refuseNulInHeaders(const HttpRequest &request) {
    for (const auto &[name, value] : request.headers)
        if (name.contains('\0') || value.contains('\0'))
            throw ZentrelError(
                QStringLiteral("The header %1 holds a NUL character; nothing was sent.")
                    .arg(QString::fromLatin1(name).remove(QChar(0))));
}

void logOutcome(AccessLog *log, QNetworkReply *reply, const HttpResult &result) {
    if (!log)
        return;
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        log->logResponse(statusLine(reply), reply->rawHeaderPairs(), result.body);
    if (!result.ok)
        log->logFailure(result.error);
}

// Every request, a GET too, carries a one-shot body, so Qt never resends it.
QNetworkReply *send(QNetworkAccessManager &manager, QNetworkRequest request,
                    const QByteArray &method, const QByteArray &body) {
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    return manager.sendCustomRequest(request, method, new OneShotBody(body, &manager));
}

HttpResult exchange(const HttpRequest &request, const HttpSettings &settings, AccessLog *log) {
    refuseNulInHeaders(request);
    const QNetworkRequest networkReq = networkRequest(request, settings);
    if (log)
        log->logRequest(request.method, request.url.toString(), request.headers,
                        request.bodyForLog);
    // A manager of its own: its connection dies with it, so nothing stays open.
    QNetworkAccessManager manager;
    QNetworkReply *reply = send(manager, networkReq, request.method, request.body);
    // A time-out before the TLS handshake is done is one while connecting.
    bool connected = false;
    QObject::connect(reply, &QNetworkReply::encrypted, [&connected] { connected = true; });
    const Cut cut = waitUntilFinished(reply, HttpDeadlineMs(settings, request.body.size()),
                                      settings.maxAnswerBytes);
    const HttpResult result = outcome(reply, connected, cut, settings.maxAnswerBytes);
    logOutcome(log, reply, result);
    delete reply;
    manager.clearConnectionCache();
    return result;
}

} // namespace

QByteArray HttpResult::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

qint64 HttpDeadlineMs(const HttpSettings &settings, qint64 bodyBytes) {
    const qint64 rate = std::max<qint64>(settings.uploadFloorBytesPerSecond, 1);
    return settings.timeoutMs + bodyBytes * 1000 / rate;
}

void PrepareTlsConfiguration(const QString &caFile) {
    try {
        TlsConfiguration(caFile);
    } catch (const std::exception &) {
        // The request that needs it reports the failure.
    }
}

HttpResult SendHttpRequest(const HttpRequest &request, const HttpSettings &settings,
                           AccessLog *log) {
    try {
        return exchange(request, settings, log);
    } catch (const std::exception &e) {
        HttpResult failed;
        failed.error = ExceptionMessage(e);
        if (log)
            log->logFailure(failed.error);
        return failed;
    }
}
