/*
 * Posts a report as a note: post() checks the host, sets up the endpoint, cuts the text, uploads
 * the picture and then creates the note with the picture's id. Trouble with the picture alone is
 * reported and the note goes out without it; a refusal of the account ends the post. A reply the
 * server refuses is tried once more as a note of its own. The steps share m_endpoint, which post()
 * must fill in before any of them sends, and PostOutcome carries the result back.
 */
#include "misskey/misskeyclient.h"

#include "common/logplaces.h"
#include "common/textcut.h"
#include "misskey/misskeyapi.h"
#include "posting/ratelimitwait.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

namespace {

const QString NoteCall = QStringLiteral("notes/create");
const QString UploadCall = QStringLiteral("drive/files/create");

QString errorPlace(const QString &place) {
    return TwitterReport::ErrorPrefix + place;
}

// The answer means the account cannot post at all now: the note would fail
// the same way as the upload did. A token without write:drive alone can
// still post the note.
bool refusesAccount(const HttpResult &result) {
    if (MisskeyErrorCode(result) == QLatin1String("PERMISSION_DENIED"))
        return false;
    return result.status == 401 || result.status == 403;
}

// The server refused the reply itself rather than the note or the account.
bool refusesReply(const HttpResult &result) {
    // 401 and 429 are left out because the note on its own would meet the same refusal. Status 0
    // and the 5xx answers are left out because the note may have been made all the same, and a
    // second one would double it.
    return result.status >= 400 && result.status < 500 && result.status != 401 &&
           result.status != 429;
}

// Returns why the picture cannot be used, empty when data holds it. An empty file counts as
// unusable, so a success always leaves bytes in data.
QString readPicture(const QString &path, QByteArray &data) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    data = file.readAll();
    return data.isEmpty() ? QStringLiteral("the picture is empty") : QString();
}

} // namespace

// m_endpoint is copied from the member, since the parameter has already been moved from. This
// relies on m_account being declared before m_endpoint.
MisskeyClient::MisskeyClient(MisskeyAccount account)
    : m_account(std::move(account)), m_endpoint(m_account.endpoint) {}

// The TLS setup is done for any account, but connections are opened only for one that could post.
// Until then m_connections is null, and post() passes it on as it is.
void MisskeyClient::warmUp() {
    PrepareTlsConfiguration(m_account.endpoint.http.caFile);
    if (m_account.connected())
        m_connections = WarmConnections(m_account.endpoint);
}

PostOutcome MisskeyClient::post(const Report &report, const ExchangeBudget &budget,
                                const ClientReportSink &reports) {
    PostOutcome outcome;
    // Checked first, so a bad host costs neither the reading of the picture nor a call, and is
    // reported once.
    if (!ServiceBaseUrl(m_account.endpoint.host)) {
        outcome.message = LogMessage::BadHost;
        reports(errorPlace(MisskeyPlace::CreateNote), outcome.message);
        return outcome;
    }
    // Starts again from the account's own endpoint, so nothing of the previous post's budget is
    // left over.
    m_endpoint = m_account.endpoint;
    m_endpoint.http.budget = budget;
    m_endpoint.http.connections = m_connections;
    const QString text = CutText(report.text, TextLimit, TextUnit::CodePoints);
    if (text != report.text)
        reports(errorPlace(MisskeyPlace::CutText),
                MisskeyPlace::TextCut.arg(report.label()).arg(TextLimit));

    const QString fileId = uploadPicture(report, reports, outcome);
    // A message is the one sign that the account was refused. A picture that was merely left out
    // gives an empty fileId and no message, and the post goes on.
    if (!outcome.message.isEmpty())
        return outcome;

    const HttpResult result = createNote(report, text, fileId, reports);
    if (!result.ok) {
        outcome.message = MisskeyFailure(result, NoteCall);
        // Only a 429 sets retryAfterMs; the note from RateLimitWaitFor() is added to the message
        // before it is reported.
        if (result.status == 429) {
            const RateLimitWait wait =
                RateLimitWaitFor(RetryAfterMs(result, QDateTime::currentDateTimeUtc()), report);
            outcome.retryAfterMs = wait.ms;
            outcome.message += wait.note;
        }
        reports(errorPlace(MisskeyPlace::CreateNote), outcome.message);
        return outcome;
    }
    const QJsonObject note =
        JsonObjectOf(result.body).value(QStringLiteral("createdNote")).toObject();
    outcome.postId = JsonIdText(note.value(QStringLiteral("id")));
    // An answer without an id is not counted as a success, yet the note may exist. The message
    // says so, and no retry time is set.
    if (outcome.postId.isEmpty()) {
        outcome.message = QStringLiteral("the answer names no note (it may have been posted)");
        reports(errorPlace(MisskeyPlace::CreateNote), outcome.message);
        return outcome;
    }
    outcome.ok = true;
    reports(TwitterReport::InfoPrefix + MisskeyPlace::CreateNote, TwitterReport::Ok);
    return outcome;
}

// The uploaded picture's id; empty when the report has none or it is left
// out. When the account itself was refused, outcome holds why.
QString MisskeyClient::uploadPicture(const Report &report, const ClientReportSink &reports,
                                     PostOutcome &outcome) {
    if (report.picture.isEmpty())
        return {};
    QByteArray data;
    const QString unreadable = readPicture(report.picture, data);
    // A local fault of the file says nothing about the account, so outcome stays untouched.
    if (!unreadable.isEmpty()) {
        reports(errorPlace(MisskeyPlace::UploadFile),
                MisskeyPlace::PictureLeftOut.arg(report.label(), unreadable));
        return {};
    }
    const HttpResult result = SendMisskeyCall(
        m_endpoint, MisskeyUploadCall(m_endpoint, m_account.accessToken,
                                      QFileInfo(report.picture).fileName(), data, report.altText));
    const QString fileId = JsonIdText(JsonObjectOf(result.body).value(QStringLiteral("id")));
    // Both are needed: an ok answer without an id gives nothing to attach and is treated as a
    // failed upload.
    if (result.ok && !fileId.isEmpty())
        return fileId;
    const QString why =
        result.ok ? QStringLiteral("the answer names no file") : MisskeyFailure(result, UploadCall);
    if (refusesAccount(result)) {
        outcome.message = why;
        reports(errorPlace(MisskeyPlace::UploadFile), why);
    } else {
        // The report matters more than its picture.
        reports(errorPlace(MisskeyPlace::UploadFile),
                MisskeyPlace::PictureLeftOut.arg(report.label(), why));
    }
    return {};
}

// Returns the result of the last note sent, so after a refused reply post() sees only how the note
// on its own fared.
HttpResult MisskeyClient::createNote(const Report &report, const QString &text,
                                     const QString &fileId, const ClientReportSink &reports) {
    QJsonObject params{{QStringLiteral("text"), text},
                       {QStringLiteral("visibility"), m_account.visibility}};
    if (!fileId.isEmpty())
        params.insert(QStringLiteral("fileIds"), QJsonArray{fileId});
    if (report.replyTo.isEmpty())
        return sendNote(params);
    // A copy, so that params stays without replyId for the second try below.
    QJsonObject reply = params;
    reply.insert(QStringLiteral("replyId"), report.replyTo);
    const HttpResult result = sendNote(reply);
    if (!refusesReply(result))
        return result;
    // A refused note was not made: posting it on its own cannot double it.
    reports(errorPlace(MisskeyPlace::Reply),
            MisskeyPlace::ReplyRefused.arg(report.label(), MisskeyFailure(result, NoteCall)));
    return sendNote(params);
}

HttpResult MisskeyClient::sendNote(const QJsonObject &params) const {
    return SendMisskeyCall(m_endpoint,
                           MisskeyJsonCall(m_endpoint, NoteCall, params, m_account.accessToken));
}
