#include "mastodon/mastodonclient.h"

#include "common/logplaces.h"
#include "mastodon/mastodonidempotencykey.h"
#include "mastodon/mastodonrequest.h"
#include "mastodon/mastodontextlength.h"
#include "posting/ratelimitwait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeDatabase>

#include <algorithm>

namespace {

const QString ErrorPrefix = TwitterReport::ErrorPrefix;
const QString InfoPrefix = TwitterReport::InfoPrefix;
// Larger than any instance accepts for a picture; never read into memory.
constexpr qint64 MaxPictureBytes = 64 * 1024 * 1024;
// Before the n-th repeat of a status that could not be looked for, a pause
// of n times this.
constexpr qint64 RepeatPauseMs = 500;
// A look or a repeat is started only with this much of the budget left.
constexpr qint64 MinMsForRequest = 1000;

// A refusal of the reply itself (the post replied to is gone or hidden),
// not of the token, the rate or the instance.
bool refusesReply(const HttpResult &result) {
    return result.status >= 400 && result.status < 500 && !IsAuthorizationFailure(result) &&
           result.status != 429;
}

// A failure after which the status may still have been made: no answer
// (the instance may be making it yet), or the instance's or a proxy's 5xx.
bool mayHaveBeenMade(const HttpResult &result) {
    return result.status == 0 || result.status >= 500;
}

// The status found, as the answer its creation would have given.
HttpResult answerWith(const QJsonObject &status) {
    HttpResult found;
    found.ok = true;
    found.status = 200;
    found.body = QJsonDocument(status).toJson(QJsonDocument::Compact);
    return found;
}

} // namespace

MastodonClient::MastodonClient(MastodonAccount account, MastodonLimitsTiming limitsTiming,
                               MastodonRetryTiming retryTiming)
    : m_account(std::move(account)),
      m_limits(m_account.endpoint, m_account.accessToken, limitsTiming), m_retryTiming(retryTiming),
      m_searcher(m_account), m_endpoint(m_account.endpoint) {}

void MastodonClient::warmUp() {
    PrepareTlsConfiguration(m_account.endpoint.http.caFile);
    if (m_account.connected())
        m_connections = WarmConnections(m_account.endpoint);
    // The first picture's type would otherwise wait for the MIME database.
    QMimeDatabase().mimeTypeForName(QStringLiteral("image/png"));
    if (m_account.connected())
        m_limits.refresh();
}

PostOutcome MastodonClient::post(const Report &report, const ExchangeBudget &budget,
                                 const ClientReportSink &reports) {
    PostOutcome failed;
    const auto fail = [&](const QString &why) {
        failed.message = why;
        reports(ErrorPrefix + MastodonPlace::PostStatus, why);
        return failed;
    };
    if (m_account.accessToken.isEmpty())
        return fail(MastodonPlace::NotConnected);
    if (!ServiceBaseUrl(m_account.endpoint.host))
        return fail(LogMessage::BadHost);
    m_limits.refresh();
    m_endpoint = m_account.endpoint;
    m_endpoint.http.budget = budget;
    if (report.msUntilStale >= 0)
        m_endpoint.http.budget.deadlineMs =
            std::min(budget.deadlineMs, ExchangeBudget::within(report.msUntilStale).deadlineMs);
    m_endpoint.http.connections = m_connections;
    const MastodonInstanceFigures figures = instanceFigures();
    const std::optional<QString> text = fittedText(report, figures, reports);
    if (!text) {
        failed.message = MastodonPlace::NothingLeft.arg(figures.characterLimit).arg(report.label());
        return failed;
    }

    Picture picture;
    if (!report.picture.isEmpty()) {
        picture = uploadPicture(report, reports);
        if (picture.refused) {
            failed.message = picture.failure;
            return failed;
        }
    }
    HttpResult result =
        sendStatus(report, *text, picture.mediaId, !report.replyTo.isEmpty(), reports);
    if (!report.replyTo.isEmpty() && refusesReply(result)) {
        reports(ErrorPrefix + MastodonPlace::PostReply,
                MastodonPlace::ReplyRefused.arg(MastodonFailure(result)));
        result = sendStatus(report, *text, picture.mediaId, false, reports);
    }
    return outcomeOf(result, report, reports);
}

// The text cut to the instance's limit, said so once; nothing, also said,
// when the cut leaves nothing of the report.
std::optional<QString> MastodonClient::fittedText(const Report &report,
                                                  const MastodonInstanceFigures &figures,
                                                  const ClientReportSink &reports) {
    const QString place = ErrorPrefix + MastodonPlace::PostStatus;
    const QString text = CutToMastodonLimit(report.text, figures.characterLimit, figures.urlLength);
    if (text == report.text)
        return text;
    if (IsEmptyCut(text)) {
        reports(place, MastodonPlace::NothingLeft.arg(figures.characterLimit).arg(report.label()));
        return std::nullopt;
    }
    reports(place, MastodonPlace::TextCut.arg(figures.characterLimit).arg(report.label()));
    return text;
}

MastodonClient::Picture MastodonClient::uploadPicture(const Report &report,
                                                      const ClientReportSink &reports) {
    const QString place = ErrorPrefix + MastodonPlace::UploadMedia;
    auto leftOut = [&](const QString &why) {
        reports(place, MastodonPlace::PictureLeftOut.arg(why));
        return Picture{};
    };
    auto refused = [&](const HttpResult &result) {
        Picture picture;
        picture.refused = true;
        picture.failure = MastodonFailure(result);
        reports(place, picture.failure);
        return picture;
    };
    QFile file(report.picture);
    if (!file.open(QIODevice::ReadOnly))
        return leftOut(report.picture + QStringLiteral(": ") + file.errorString());
    const qint64 instanceLimit = instanceFigures().imageSizeLimit;
    if (instanceLimit > 0 && file.size() > instanceLimit)
        return leftOut(report.picture + QStringLiteral(": %1 bytes, larger than the instance's "
                                                       "limit of %2 bytes")
                                            .arg(file.size())
                                            .arg(instanceLimit));
    if (file.size() > MaxPictureBytes)
        return leftOut(report.picture +
                       QStringLiteral(": larger than %1 bytes").arg(MaxPictureBytes));
    const QByteArray data = file.readAll();
    const QByteArray mimeType =
        QMimeDatabase().mimeTypeForFileNameAndData(report.picture, data).name().toLatin1();
    const HttpResult result = SendMastodonRequest(
        m_endpoint,
        MastodonFileRequest(m_endpoint, QStringLiteral("/api/v2/media"), m_account.accessToken,
                            QFileInfo(report.picture).fileName(), mimeType, data, report.altText));
    if (IsAuthorizationFailure(result))
        return refused(result);
    if (!result.ok)
        return leftOut(MastodonFailure(result));
    const QString mediaId = JsonIdText(JsonObjectOf(result.body).value(QStringLiteral("id")));
    if (!IsPlainMastodonId(mediaId))
        return leftOut(MastodonPlace::UnexpectedAnswer.arg(QStringLiteral("media id")));
    if (result.status == 202) {
        QElapsedTimer waited;
        waited.start();
        const std::optional<HttpResult> processed = waitForProcessing(mediaId);
        if (!processed)
            return leftOut(MastodonPlace::PictureStillProcessing.arg(waited.elapsed() / 1000));
        if (IsAuthorizationFailure(*processed))
            return refused(*processed);
        if (!processed->ok)
            return leftOut(MastodonFailure(*processed));
    }
    Picture picture;
    picture.mediaId = mediaId;
    return picture;
}

// The answer that ended the wait (ready, or a failure), or nothing when the
// picture was still being processed when the wait had to end: after
// MaxProcessingWaitMs, or when the report's budget ran out.
std::optional<HttpResult> MastodonClient::waitForProcessing(const QString &mediaId) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() + ProcessingPollMs <= MaxProcessingWaitMs) {
        if (!m_endpoint.http.budget.sleep(ProcessingPollMs))
            return std::nullopt;
        HttpResult result = SendMastodonRequest(
            m_endpoint, MastodonGetRequest(m_endpoint, QStringLiteral("/api/v1/media/") + mediaId,
                                           m_account.accessToken));
        if (result.status != 206)
            return result;
    }
    return std::nullopt;
}

// Sends the status. After a failure that may have made it anyway, the
// account's statuses are looked at (for a while: a slow instance may be
// making it yet), and a status found there is the post; else it is sent
// again, at most MaxStatusRepeats times, within the budget. The instance
// answers a repeat whose first made the status with that status, or, in
// some versions, with a 5xx: the look after it then finds the status.
HttpResult MastodonClient::sendStatus(const Report &report, const QString &text,
                                      const QString &mediaId, bool asReply,
                                      const ClientReportSink &reports) {
    QJsonObject body{{QStringLiteral("status"), text},
                     {QStringLiteral("visibility"), m_account.visibility.isEmpty()
                                                        ? QStringLiteral("public")
                                                        : m_account.visibility}};
    // Every report is Japanese; the language lets readers' filters and
    // translation buttons work.
    body.insert(QStringLiteral("language"), QStringLiteral("ja"));
    if (!mediaId.isEmpty())
        body.insert(QStringLiteral("media_ids"), QJsonArray{mediaId});
    if (asReply)
        body.insert(QStringLiteral("in_reply_to_id"), report.replyTo);
    HttpRequest request = MastodonJsonRequest(m_endpoint, QStringLiteral("/api/v1/statuses"), body,
                                              m_account.accessToken);
    request.headers.append({"Idempotency-Key", MastodonIdempotencyKey(m_account, report)});
    const QDateTime notBefore =
        QDateTime::currentDateTimeUtc().addMSecs(-m_retryTiming.clockSkewMs);
    HttpResult result = SendMastodonRequest(m_endpoint, request);
    bool saidUnchecked = false;
    const ExchangeBudget &budget = m_endpoint.http.budget;
    for (int repeat = 1; mayHaveBeenMade(result) && budget.msLeft() >= MinMsForRequest; ++repeat) {
        const MastodonStatusSearch search = lookFor(text, notBefore);
        if (search.outcome == MastodonStatusSearch::Found)
            return answerWith(search.status);
        if (search.outcome == MastodonStatusSearch::Unknown && !saidUnchecked) {
            saidUnchecked = true;
            reports(ErrorPrefix + MastodonPlace::CheckStatus,
                    MastodonPlace::StatusUnchecked.arg(search.why, report.label()) +
                        (search.missingScope ? MastodonPlace::ReconnectForScope : QString()));
        }
        if (repeat > MaxStatusRepeats || !pauseBeforeRepeat(search, repeat))
            break;
        result = SendMastodonRequest(m_endpoint, request);
    }
    return result;
}

// Looks for the status until it is found, the look cannot be made, or the
// settling time or the budget has run out.
MastodonStatusSearch MastodonClient::lookFor(const QString &text, const QDateTime &notBefore) {
    const ExchangeBudget &budget = m_endpoint.http.budget;
    QElapsedTimer looking;
    looking.start();
    for (;;) {
        MastodonStatusSearch search = m_searcher.find(m_endpoint, text, notBefore);
        const qint64 pause = m_retryTiming.pollMs;
        if (search.outcome != MastodonStatusSearch::NotFound ||
            looking.elapsed() + pause >= m_retryTiming.settleMs ||
            budget.msLeft() < pause + MinMsForRequest || !budget.sleep(pause))
            return search;
    }
}

// Whether a repeat still fits in the budget; pauses first when the status
// could not be looked for (a look takes its time already).
bool MastodonClient::pauseBeforeRepeat(const MastodonStatusSearch &search, int repeat) {
    const ExchangeBudget &budget = m_endpoint.http.budget;
    const qint64 pause =
        search.outcome == MastodonStatusSearch::Unknown ? RepeatPauseMs * repeat : 0;
    return budget.msLeft() >= pause + MinMsForRequest && budget.sleep(pause);
}

PostOutcome MastodonClient::outcomeOf(const HttpResult &result, const Report &report,
                                      const ClientReportSink &reports) {
    PostOutcome outcome;
    if (result.ok) {
        outcome.postId = JsonIdText(JsonObjectOf(result.body).value(QStringLiteral("id")));
        outcome.ok = !outcome.postId.isEmpty();
        if (outcome.ok) {
            reports(InfoPrefix + MastodonPlace::PostStatus, TwitterReport::Ok);
            return outcome;
        }
        outcome.message = MastodonPlace::UnexpectedAnswer.arg(QStringLiteral("status id"));
    } else {
        outcome.message = MastodonFailure(result);
    }
    if (result.status == 429) {
        const qint64 askedMs = RetryAfterMs(result, QDateTime::currentDateTimeUtc());
        const RateLimitWait wait = RateLimitWaitFor(askedMs, report);
        outcome.retryAfterMs = wait.ms;
        outcome.message =
            MastodonPlace::RateLimited.arg(outcome.message).arg((askedMs + 999) / 1000) + wait.note;
    }
    reports(ErrorPrefix + MastodonPlace::PostStatus, outcome.message);
    return outcome;
}
