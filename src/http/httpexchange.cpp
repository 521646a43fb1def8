#include "http/httpexchange.h"

#include "common/error.h"
#include "common/monotonic.h"
#include "http/oneshotbody.h"
#include "http/servertext.h"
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
    // The reason phrase is the server's own words.
    return ServerText(QStringLiteral("HTTP/1.1 ") + QString::number(code) + QLatin1Char(' ') +
                      QString::fromLatin1(reason));
}

bool isSuccessStatus(const QNetworkReply *reply) {
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return code >= 200 && code <= 299;
}

// Why we cut an exchange short ourselves: its own deadline, the end of the
// work's budget (the report grew too old, Zentrel is closing), the answer's size.
enum class Cut { None, Deadline, BudgetDeadline, Stopped, TooLarge };

const QString TooOld = QStringLiteral("Given up: the report's age limit was reached.");
const QString Closing = QStringLiteral("Given up: Zentrel is closing.");
const QString NothingSent = QStringLiteral(" Nothing was sent.");

// How often a wait looks whether Zentrel is closing.
constexpr int StopPollMs = 100;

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
    else if (cut == Cut::BudgetDeadline)
        result.error = TooOld;
    else if (cut == Cut::Stopped)
        result.error = Closing;
    else if (cut == Cut::Deadline || isTimeout(error))
        result.error =
            connected ? QStringLiteral("Read timed out.") : QStringLiteral("Connect timed out.");
    else if (hasStatus && !isSuccessStatus(reply)) {
        result.error = statusLine(reply);
        result.body = reply->readAll();                    // the server's explanation
    } else if (error == QNetworkReply::ContentReSendError) // see OneShotBody
        result.error = QStringLiteral("Connection closed before the answer arrived.");
    else if (error != QNetworkReply::NoError || !hasStatus)
        result.error = ServerText(reply->errorString()); // may quote the server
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

int timerMs(qint64 ms) {
    return int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max()));
}

// Zentrel is closing, and the grace for an exchange on the wire has passed.
bool cutOffByStop(const ExchangeBudget &budget) {
    return budget.stop && ProcessMonotonicMs() >= budget.stop->cutOffAtMs();
}

// Waits for the reply, cutting it short at its deadline, when the budget
// runs out or once the answer is known to be too large; says which, if
// any, happened.
Cut waitUntilFinished(QNetworkReply *reply, qint64 deadlineMs, const HttpSettings &settings) {
    Cut cut = Cut::None;
    auto cutShort = [reply, &cut](Cut why) {
        if (cut != Cut::None || reply->isFinished())
            return;
        cut = why;
        reply->abort();
    };
    // The connections end with this function, which owns what they refer to.
    const QObject scope;
    watchAnswerSize(reply, settings.maxAnswerBytes, scope, [&] { cutShort(Cut::TooLarge); });
    const ExchangeBudget &budget = settings.budget;
    // Which deadline comes first is known now; a timer may fire a little early.
    const qint64 budgetLeftMs = budget.msLeft();
    const Cut atDeadline = budgetLeftMs < deadlineMs ? Cut::BudgetDeadline : Cut::Deadline;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout,
                     [&] { cutShort(cutOffByStop(budget) ? Cut::Stopped : atDeadline); });
    deadline.start(timerMs(std::min(deadlineMs, budgetLeftMs)));
    // Closing may come at any moment, from another thread.
    QTimer stopWatch;
    if (budget.stop) {
        QObject::connect(&stopWatch, &QTimer::timeout, [&] {
            if (cutOffByStop(budget))
                cutShort(Cut::Stopped);
        });
        stopWatch.start(StopPollMs);
    }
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

// What the access log shows of the answer, when one came.
void noteAnswer(AccessLogExchange &entry, QNetworkReply *reply, const HttpResult &result) {
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return;
    entry.statusLine = statusLine(reply);
    entry.responseHeaders = reply->rawHeaderPairs();
    entry.responseBody = result.body;
}

// Every request, a GET too, carries a one-shot body, so Qt never resends it.
QNetworkReply *send(QNetworkAccessManager &manager, QNetworkRequest request,
                    const QByteArray &method, const QByteArray &body) {
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    return manager.sendCustomRequest(request, method, new OneShotBody(body, &manager));
}

HttpResult exchange(const HttpRequest &request, const HttpSettings &settings,
                    AccessLogExchange &entry) {
    refuseNulInHeaders(request);
    const QNetworkRequest networkReq = networkRequest(request, settings);
    // A manager of its own: its connection dies with it, so nothing stays open.
    QNetworkAccessManager manager;
    QNetworkReply *reply = send(manager, networkReq, request.method, request.body);
    // A time-out before the TLS handshake is done is one while connecting.
    bool connected = false;
    QObject::connect(reply, &QNetworkReply::encrypted, [&connected] { connected = true; });
    const Cut cut =
        waitUntilFinished(reply, HttpDeadlineMs(settings, request.body.size()), settings);
    const HttpResult result = outcome(reply, connected, cut, settings.maxAnswerBytes);
    noteAnswer(entry, reply, result);
    delete reply;
    manager.clearConnectionCache();
    return result;
}

AccessLogExchange logEntryFor(const HttpRequest &request) {
    AccessLogExchange entry;
    entry.method = request.method;
    entry.url = request.url.toString();
    entry.requestHeaders = request.headers;
    entry.requestBody = request.bodyForLog;
    return entry;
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
    if (settings.budget.spent()) {
        HttpResult refused;
        refused.error = (settings.budget.stopped() ? Closing : TooOld) + NothingSent;
        return refused;
    }
    AccessLogExchange entry = logEntryFor(request);
    HttpResult result;
    try {
        result = exchange(request, settings, entry);
    } catch (const std::exception &e) {
        result = HttpResult();
        result.error = ExceptionMessage(e);
    }
    if (log) {
        entry.failure = result.ok ? QString() : result.error;
        log->logExchange(entry);
    }
    return result;
}
