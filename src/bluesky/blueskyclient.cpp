#include "bluesky/blueskyclient.h"

#include "bluesky/blueskyrecordkey.h"
#include "bluesky/blueskysessioncalls.h"
#include "bluesky/blueskytokentimes.h"
#include "bluesky/blueskyxrpc.h"
#include "common/logplaces.h"
#include "common/monotonic.h"
#include "common/textcut.h"
#include "posting/ratelimitwait.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>

#include <algorithm>

namespace {

const QString PostCollection = QStringLiteral("app.bsky.feed.post");

QString errorPlace(const QString &place) {
    return TwitterReport::ErrorPrefix + place;
}

// What was cut and why: the grapheme limit, or the byte limit.
QString cutMessage(const Report &report, const BlueskyFit &fit) {
    if (fit.cut == BlueskyFit::Bytes)
        return BlueskyPlace::TextCutBytes.arg(report.label())
            .arg(report.text.toUtf8().size())
            .arg(BlueskyTextBytes)
            .arg(TextLength(fit.text, TextUnit::Graphemes));
    return BlueskyPlace::TextCut.arg(report.label())
        .arg(TextLength(report.text, TextUnit::Graphemes))
        .arg(BlueskyTextGraphemes);
}

// A create that failed without an answer or with a server error, and whose
// record is not there, is sent again at most this often, after a pause that
// grows by RepeatPauseMs, and only when MinMsForRepeat is left after it
// before the report is too old and the post's budget ends.
constexpr int MaxCreateRepeats = 2;
constexpr qint64 RepeatPauseMs = 250;
constexpr qint64 MinMsForRepeat = 500;

// A session is renewed this long before its access token runs out (a
// quarter of its life for a PDS that gives short ones), and before a post
// whose token has run out or is about to.
constexpr qint64 RenewAheadMs = 5 * 60 * 1000;
constexpr qint64 PostMarginMs = 2000;
// Renewals ahead of time come at most this often, whatever life a PDS gives
// its tokens: one that gives them for a second is not called in a loop.
constexpr qint64 MinRenewGapMs = 10000;

bool refusedForGood(const HttpResult &result) {
    return result.status == 401 || result.status == 403 || result.status == 429;
}

} // namespace

BlueskyClient::BlueskyClient(BlueskyAccount account, SessionSink sessionChanged)
    : m_account(std::move(account)), m_sessionChanged(std::move(sessionChanged)) {
    if (!m_account.endpoint.accessLogFile.isEmpty()) {
        m_log = std::make_unique<AccessLog>(m_account.endpoint.accessLogFile,
                                            QStringLiteral("Bluesky"));
        m_log->setEnabled(true);
    }
    noteAccessEnd(false);
}

BlueskyClient::~BlueskyClient() = default;

void BlueskyClient::warmUp() {
    PrepareTlsConfiguration(m_account.endpoint.http.caFile);
    if (m_account.connected() && !m_account.endpoint.http.connections)
        m_account.endpoint.http.connections = WarmConnections(m_account.endpoint);
}

// A login when there is no session yet, a renewal when the access token
// runs out soon; what fails is met again, and reported, by the next post.
void BlueskyClient::readyAccount(const ExchangeBudget &budget) {
    if (!m_account.connected())
        return;
    m_account.endpoint.http.budget = budget;
    const ClientReportSink unreported = [](const QString &, const QString &) {};
    PostOutcome unused;
    bool ready = true;
    if (m_account.session.did.isEmpty() || m_account.session.accessJwt.isEmpty())
        ready = logIn(unreported, unused);
    else if (accessRunsOutWithin(renewAheadMs()))
        ready = renewSession(unreported, unused);
    m_readyFailed = !ready;
}

qint64 BlueskyClient::msUntilReadyAgain() const {
    if (!m_accessEndsMs || m_readyFailed || !m_account.connected())
        return -1;
    return std::max(MinRenewGapMs, *m_accessEndsMs - renewAheadMs() - ProcessMonotonicMs());
}

PostOutcome BlueskyClient::post(const Report &report, const ExchangeBudget &budget,
                                const ClientReportSink &reports) {
    PostOutcome outcome;
    if (!ServiceBaseUrl(m_account.endpoint.host)) {
        failWith(outcome, BlueskyPlace::CreateRecord, LogMessage::BadHost, reports);
        return outcome;
    }
    m_account.endpoint.http.budget = budget;
    m_report = report;
    m_postStarted.start();
    if (!ensureSession(reports, outcome))
        return outcome;
    const BlueskyFit fit = FitBlueskyText(report.text);
    const QString &text = fit.text;
    if (fit.cut != BlueskyFit::None)
        reports(errorPlace(BlueskyPlace::Text), cutMessage(report, fit));
    BlueskyPostParts parts;
    if (!uploadPicture(report, reports, parts, outcome))
        return outcome;
    if (!report.replyTo.isEmpty()) {
        parts.replyParent = BlueskyPostRefOf(report.replyTo);
        parts.replyRoot = BlueskyPostRefOf(report.threadRoot);
        if (!parts.replyParent)
            reports(errorPlace(BlueskyPlace::Reply),
                    BlueskyPlace::ReplyUnknown.arg(report.label()));
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString rkey = BlueskyRecordKey(report, m_account.session.did, now);
    std::optional<HttpResult> result =
        createRecord(report, rkey, BlueskyPostRecord(text, now, parts), reports, outcome);
    // A refused record was not stored: sending it again under its key cannot double it.
    const std::optional<qint64> pictureLimit =
        result && !parts.blob.isEmpty() ? RefusedPictureLimit(*result) : std::nullopt;
    if (pictureLimit) {
        leavePictureOut(*pictureLimit, parts, reports);
        result = createRecord(report, rkey, BlueskyPostRecord(text, now, parts), reports, outcome);
    }
    if (result && !result->ok && parts.replyParent && RefusesReply(*result)) {
        reports(errorPlace(BlueskyPlace::Reply),
                BlueskyPlace::ReplyRefused.arg(report.label(), XrpcFailure(*result)));
        parts.replyParent.reset();
        parts.replyRoot.reset();
        result = createRecord(report, rkey, BlueskyPostRecord(text, now, parts), reports, outcome);
    }
    if (!result)
        return outcome;
    if (!result->ok) {
        fail(outcome, BlueskyPlace::CreateRecord, *result, reports);
        return outcome;
    }
    const QJsonObject answer = JsonObjectOf(result->body);
    outcome.ok = true;
    outcome.postId = BlueskyPostId({answer.value(QStringLiteral("uri")).toString(),
                                    answer.value(QStringLiteral("cid")).toString()});
    reports(TwitterReport::InfoPrefix + BlueskyPlace::CreateRecord, TwitterReport::Ok);
    return outcome;
}

// The server refused the record for its picture's size: the post goes again
// without it, and no larger picture is sent to this server from now on.
void BlueskyClient::leavePictureOut(qint64 limit, BlueskyPostParts &parts,
                                    const ClientReportSink &reports) {
    m_pictureLimit = std::min(limit, m_pictureLimit);
    reports(errorPlace(BlueskyPlace::CreateRecord),
            BlueskyPlace::PictureRefusedForSize.arg(m_report.label())
                .arg(parts.blob.value(QStringLiteral("size")).toInteger())
                .arg(limit));
    parts.blob = {};
}

// createRecord. A create that failed may still have been stored (its
// answer was lost, or the PDS refuses the key as taken); the record under
// the key then is the post, so that is looked up after each failure. When
// it is not there, a server failure or no answer is sent again within the
// report's age limit: the record key makes a repeat harmless.
std::optional<HttpResult> BlueskyClient::createRecord(const Report &report, const QString &rkey,
                                                      const QJsonObject &record,
                                                      const ClientReportSink &reports,
                                                      PostOutcome &outcome) {
    const auto request = [&](const QString &accessJwt) {
        const QJsonObject body{{QStringLiteral("repo"), m_account.session.did},
                               {QStringLiteral("collection"), PostCollection},
                               {QStringLiteral("rkey"), rkey},
                               {QStringLiteral("record"), record}};
        return XrpcJsonRequest(m_account.endpoint, QStringLiteral("com.atproto.repo.createRecord"),
                               accessJwt, body);
    };
    const auto storedOrFailed = [&](HttpResult &result) {
        if (result.ok || refusedForGood(result))
            return true;
        if (const std::optional<QJsonObject> stored = existingRecord(rkey)) {
            result.ok = true;
            result.body = QJsonDocument(*stored).toJson(QJsonDocument::Compact);
            return true;
        }
        // Refused for what the record holds: sending it again changes nothing.
        return result.status >= 400 && result.status < 500;
    };
    std::optional<HttpResult> result;
    for (int repeat = 0;; ++repeat) {
        result = sendWithSession(request, std::nullopt, reports, outcome);
        if (!result || storedOrFailed(*result) || repeat == MaxCreateRepeats ||
            !pauseBeforeRepeat(report, RepeatPauseMs * (repeat + 1)))
            return result;
    }
}

// Whether a repeat still fits in the report's age limit and the post's
// budget after the pause; pauses when it does.
bool BlueskyClient::pauseBeforeRepeat(const Report &report, qint64 pauseMs) const {
    const qint64 needed = pauseMs + MinMsForRepeat;
    if (report.msUntilStale >= 0 && report.msUntilStale - m_postStarted.elapsed() < needed)
        return false;
    const ExchangeBudget &budget = m_account.endpoint.http.budget;
    return budget.msLeft() >= needed && budget.sleep(pauseMs);
}

std::optional<QJsonObject> BlueskyClient::existingRecord(const QString &rkey) {
    const XrpcParameters query{{QStringLiteral("repo"), m_account.session.did},
                               {QStringLiteral("collection"), PostCollection},
                               {QStringLiteral("rkey"), rkey}};
    const HttpRequest request = XrpcRequest(
        m_account.endpoint, "GET", QStringLiteral("com.atproto.repo.getRecord"), {}, query);
    const HttpResult result = SendXrpc(request, m_account.endpoint, m_log.get());
    const QJsonObject answer = JsonObjectOf(result.body);
    if (!result.ok || answer.value(QStringLiteral("cid")).toString().isEmpty())
        return std::nullopt;
    return answer;
}

bool BlueskyClient::uploadPicture(const Report &report, const ClientReportSink &reports,
                                  BlueskyPostParts &parts, PostOutcome &outcome) {
    if (report.picture.isEmpty())
        return true;
    const QString place = errorPlace(BlueskyPlace::UploadBlob);
    QFile file(report.picture);
    if (file.size() > m_pictureLimit) {
        reports(
            place,
            BlueskyPlace::PictureTooLarge.arg(report.label()).arg(file.size()).arg(m_pictureLimit));
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        reports(place, BlueskyPlace::PictureUnreadable.arg(report.label(), file.errorString()));
        return true;
    }
    const QByteArray data = file.read(m_pictureLimit + 1);
    if (data.size() > m_pictureLimit) {
        reports(
            place,
            BlueskyPlace::PictureTooLarge.arg(report.label()).arg(data.size()).arg(m_pictureLimit));
        return true;
    }
    const auto request = [&](const QString &accessJwt) {
        HttpRequest r = XrpcRequest(m_account.endpoint, "POST",
                                    QStringLiteral("com.atproto.repo.uploadBlob"), accessJwt);
        r.headers.append({QByteArray("Content-Type"), QByteArray("image/png")});
        r.body = data;
        r.bodyForLog = QStringLiteral("(%1 bytes of image/png)").arg(data.size());
        return r;
    };
    const std::optional<HttpResult> sent = sendWithSession(request, std::nullopt, reports, outcome);
    if (!sent)
        return false;
    const HttpResult &result = *sent;
    const QJsonObject blob = JsonObjectOf(result.body).value(QStringLiteral("blob")).toObject();
    if (result.ok && !blob.isEmpty()) {
        parts.blob = blob;
        parts.alt = report.altText.isEmpty() ? BlueskyDefaultAlt : report.altText;
        parts.pictureSize = PngSize(data).value_or(QSize());
        return true;
    }
    // Refused for the account's sake: the post would be refused too.
    if (refusedForGood(result)) {
        fail(outcome, BlueskyPlace::UploadBlob, result, reports);
        return false;
    }
    reports(place, BlueskyPlace::PictureUnreadable.arg(report.label(), XrpcFailure(result)));
    return true;
}

// The answer; nothing when the session ran out and could not be renewed
// (outcome then says why, reported).
std::optional<HttpResult> BlueskyClient::sendWithSession(const RequestFor &request,
                                                         std::optional<qint64> retryWithin,
                                                         const ClientReportSink &reports,
                                                         PostOutcome &outcome) {
    const HttpResult result = SendXrpc(request(m_account.session.accessJwt), m_account.endpoint,
                                       m_log.get(), retryWithin);
    if (!IsExpiredToken(result))
        return result;
    if (!renewSession(reports, outcome))
        return std::nullopt;
    return SendXrpc(request(m_account.session.accessJwt), m_account.endpoint, m_log.get(),
                    retryWithin);
}

bool BlueskyClient::ensureSession(const ClientReportSink &reports, PostOutcome &outcome) {
    if (m_account.session.did.isEmpty() || m_account.session.accessJwt.isEmpty())
        return logIn(reports, outcome);
    // A token known to have run out would only earn an ExpiredToken answer.
    if (accessRunsOutWithin(PostMarginMs))
        return renewSession(reports, outcome);
    return true;
}

// A refresh first; a login (of which a PDS allows few) only when it fails.
bool BlueskyClient::renewSession(const ClientReportSink &reports, PostOutcome &outcome) {
    if (!m_account.session.refreshJwt.isEmpty()) {
        const BlueskySessionAnswer answer =
            RefreshBlueskySession(m_account.endpoint, m_account.session, m_log.get());
        if (answer.ok()) {
            takeSession(answer.session);
            return true;
        }
        if (m_account.handle.trimmed().isEmpty() || m_account.appPassword.isEmpty()) {
            failSession(outcome, BlueskyPlace::RefreshSession, answer, reports);
            return false;
        }
    }
    return logIn(reports, outcome);
}

bool BlueskyClient::logIn(const ClientReportSink &reports, PostOutcome &outcome) {
    if (m_account.handle.trimmed().isEmpty() || m_account.appPassword.isEmpty()) {
        failWith(outcome, BlueskyPlace::CreateSession, BlueskyPlace::NotConnected, reports);
        return false;
    }
    const BlueskySessionAnswer answer = CreateBlueskySession(m_account.endpoint, m_account.handle,
                                                             m_account.appPassword, m_log.get());
    if (!answer.ok()) {
        failSession(outcome, BlueskyPlace::CreateSession, answer, reports);
        return false;
    }
    takeSession(answer.session);
    return true;
}

void BlueskyClient::takeSession(const BlueskySession &session) {
    m_account.session = session;
    m_readyFailed = false;
    noteAccessEnd(true);
    if (m_sessionChanged)
        m_sessionChanged(session);
}

void BlueskyClient::noteAccessEnd(bool justIssued) {
    m_accessEndsMs.reset();
    const std::optional<BlueskyTokenTimes> times =
        ReadBlueskyTokenTimes(m_account.session.accessJwt);
    if (!times)
        return;
    // The PDS's clock and ours may differ; the life it gives does not.
    const qint64 leftSeconds =
        justIssued ? times->lifeSeconds() : times->expiresAt - QDateTime::currentSecsSinceEpoch();
    m_accessLifeMs = times->lifeSeconds() * 1000;
    m_accessEndsMs = ProcessMonotonicMs() + leftSeconds * 1000;
}

bool BlueskyClient::accessRunsOutWithin(qint64 marginMs) const {
    return m_accessEndsMs && *m_accessEndsMs - ProcessMonotonicMs() <= marginMs;
}

qint64 BlueskyClient::renewAheadMs() const {
    return std::min(RenewAheadMs, m_accessLifeMs / 4);
}

void BlueskyClient::fail(PostOutcome &outcome, const QString &place, const HttpResult &result,
                         const ClientReportSink &reports) const {
    QString message = XrpcFailure(result);
    if (result.status == 429) {
        const RateLimitWait wait =
            RateLimitWaitFor(RetryAfterMs(result, QDateTime::currentDateTimeUtc()), m_report);
        outcome.retryAfterMs = wait.ms;
        message = BlueskyPlace::RateLimited.arg(message).arg((wait.ms + 999) / 1000) + wait.note;
    }
    failWith(outcome, place, message, reports);
}

void BlueskyClient::failSession(PostOutcome &outcome, const QString &place,
                                const BlueskySessionAnswer &answer,
                                const ClientReportSink &reports) const {
    if (answer.result.ok) // an answer without a session that can be kept
        failWith(outcome, place, answer.failure, reports);
    else
        fail(outcome, place, answer.result, reports);
}

void BlueskyClient::failWith(PostOutcome &outcome, const QString &place, const QString &message,
                             const ClientReportSink &reports) {
    outcome.ok = false;
    outcome.message = message;
    reports(errorPlace(place), message);
}
