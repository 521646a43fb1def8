#include "mastodon/mastodonclient.h"

#include "common/logplaces.h"
#include "mastodon/mastodonidempotencykey.h"
#include "mastodon/mastodonrequest.h"
#include "mastodon/mastodontextlength.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

namespace {

const QString ErrorPrefix = TwitterReport::ErrorPrefix;
const QString InfoPrefix = TwitterReport::InfoPrefix;
constexpr int DefaultUrlLength = 23;
// Larger than any instance accepts for a picture; never read into memory.
constexpr qint64 MaxPictureBytes = 64 * 1024 * 1024;

// An id the instance gave, safe to put in a path.
bool isPlainId(const QString &id) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return plain.match(id).hasMatch();
}

// A refusal of the reply itself (the post replied to is gone or hidden),
// not of the token, the rate or the instance.
bool refusesReply(const HttpResult &result) {
    return result.status >= 400 && result.status < 500 && !IsAuthorizationFailure(result) &&
           result.status != 429;
}

} // namespace

MastodonClient::MastodonClient(MastodonAccount account) : m_account(std::move(account)) {}

void MastodonClient::warmUp() {
    PrepareTlsConfiguration(m_account.endpoint.http.caFile);
    if (m_account.connected())
        characterLimit();
}

int MastodonClient::characterLimit() {
    if (m_characterLimit)
        return *m_characterLimit;
    const HttpResult result = SendMastodonRequest(
        m_account.endpoint,
        MastodonGetRequest(m_account.endpoint, QStringLiteral("/api/v2/instance"),
                           m_account.accessToken));
    // No answer, or a failing instance: asked again before the next post.
    if (result.status == 0 || result.status >= 500)
        return DefaultCharacterLimit;
    const QJsonObject statuses = JsonObjectOf(result.body)
                                     .value(QStringLiteral("configuration"))
                                     .toObject()
                                     .value(QStringLiteral("statuses"))
                                     .toObject();
    const int limit = statuses.value(QStringLiteral("max_characters")).toInt(0);
    m_characterLimit = result.ok && limit > 0 ? limit : DefaultCharacterLimit;
    m_urlLength = std::max(
        0, statuses.value(QStringLiteral("characters_reserved_per_url")).toInt(DefaultUrlLength));
    return *m_characterLimit;
}

PostOutcome MastodonClient::post(const Report &report, const ClientReportSink &reports) {
    const QString statusPlace = ErrorPrefix + MastodonPlace::PostStatus;
    PostOutcome failed;
    if (!m_account.connected()) {
        failed.message = MastodonPlace::NotConnected;
        reports(statusPlace, failed.message);
        return failed;
    }
    const int limit = characterLimit();
    const QString text = CutToMastodonLimit(report.text, limit, m_urlLength);
    if (text != report.text)
        reports(statusPlace, MastodonPlace::TextCut.arg(limit).arg(report.label()));

    Picture picture;
    if (!report.picture.isEmpty()) {
        picture = uploadPicture(report, reports);
        if (picture.refused) {
            failed.message = picture.failure;
            return failed;
        }
    }
    HttpResult result = sendStatus(report, text, picture.mediaId, !report.replyTo.isEmpty());
    if (!report.replyTo.isEmpty() && refusesReply(result)) {
        reports(ErrorPrefix + MastodonPlace::PostReply,
                MastodonPlace::ReplyRefused.arg(MastodonFailure(result)));
        result = sendStatus(report, text, picture.mediaId, false);
    }
    return outcomeOf(result, reports);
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
    if (file.size() > MaxPictureBytes)
        return leftOut(report.picture +
                       QStringLiteral(": larger than %1 bytes").arg(MaxPictureBytes));
    const QByteArray data = file.readAll();
    const QByteArray mimeType =
        QMimeDatabase().mimeTypeForFileNameAndData(report.picture, data).name().toLatin1();
    const HttpResult result = SendMastodonRequest(
        m_account.endpoint,
        MastodonFileRequest(m_account.endpoint, QStringLiteral("/api/v2/media"),
                            m_account.accessToken, QFileInfo(report.picture).fileName(), mimeType,
                            data));
    if (IsAuthorizationFailure(result))
        return refused(result);
    if (!result.ok)
        return leftOut(MastodonFailure(result));
    const QString mediaId = JsonObjectOf(result.body).value(QStringLiteral("id")).toString();
    if (!isPlainId(mediaId))
        return leftOut(MastodonPlace::UnexpectedAnswer.arg(QStringLiteral("media id")));
    if (result.status == 202) {
        const std::optional<HttpResult> processed = waitForProcessing(mediaId, report);
        if (!processed)
            return leftOut(MastodonPlace::PictureStillProcessing.arg(MaxProcessingWaitMs / 1000));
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
// picture was still being processed when the wait had to end.
std::optional<HttpResult> MastodonClient::waitForProcessing(const QString &mediaId,
                                                            const Report &report) {
    qint64 budgetMs = MaxProcessingWaitMs;
    if (report.msUntilStale >= 0)
        budgetMs = std::min(budgetMs, report.msUntilStale);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() + ProcessingPollMs <= budgetMs) {
        QThread::msleep(ProcessingPollMs);
        HttpResult result = SendMastodonRequest(
            m_account.endpoint,
            MastodonGetRequest(m_account.endpoint, QStringLiteral("/api/v1/media/") + mediaId,
                               m_account.accessToken));
        if (result.status != 206)
            return result;
    }
    return std::nullopt;
}

HttpResult MastodonClient::sendStatus(const Report &report, const QString &text,
                                      const QString &mediaId, bool asReply) {
    QJsonObject body{{QStringLiteral("status"), text},
                     {QStringLiteral("visibility"), m_account.visibility.isEmpty()
                                                        ? QStringLiteral("public")
                                                        : m_account.visibility}};
    if (!mediaId.isEmpty())
        body.insert(QStringLiteral("media_ids"), QJsonArray{mediaId});
    if (asReply)
        body.insert(QStringLiteral("in_reply_to_id"), report.replyTo);
    HttpRequest request = MastodonJsonRequest(
        m_account.endpoint, QStringLiteral("/api/v1/statuses"), body, m_account.accessToken);
    request.headers.append({"Idempotency-Key", MastodonIdempotencyKey(m_account, report)});
    return SendMastodonRequest(m_account.endpoint, request, report.msUntilStale);
}

PostOutcome MastodonClient::outcomeOf(const HttpResult &result, const ClientReportSink &reports) {
    PostOutcome outcome;
    if (result.ok) {
        outcome.postId = JsonObjectOf(result.body).value(QStringLiteral("id")).toString();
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
        outcome.retryAfterMs = RetryAfterMs(result, QDateTime::currentDateTimeUtc());
        outcome.message = MastodonPlace::RateLimited.arg(outcome.message)
                              .arg((outcome.retryAfterMs + 999) / 1000);
    }
    reports(ErrorPrefix + MastodonPlace::PostStatus, outcome.message);
    return outcome;
}
