/*
 * Reads the instance's limits from its answer and keeps them for readers on other threads.
 * refresh() starts a thread that runs ask(), which hands its result to remember(); that stores the
 * figures or sets the time before which no new question starts. The mutex guards the figures and
 * the retry times, and the stop switch lets the destructor end a running question.
 */
#include "mastodon/mastodoninstancelimits.h"

#include "common/monotonic.h"
#include "mastodon/mastodonrequest.h"

#include <QThread>
#include <algorithm>

MastodonInstanceFigures MastodonFiguresOf(const QJsonObject &instance) {
    using F = MastodonInstanceFigures;
    const QJsonObject statuses = instance.value(QStringLiteral("configuration"))
                                     .toObject()
                                     .value(QStringLiteral("statuses"))
                                     .toObject();
    // toDouble: a figure beyond int (10^12, 1e300) must not wrap round.
    const double limit =
        statuses.value(QStringLiteral("max_characters")).toDouble(F::DefaultCharacterLimit);
    const double url =
        statuses.value(QStringLiteral("characters_reserved_per_url")).toDouble(F::DefaultUrlLength);
    // The figures start as the defaults, so a limit of 0 leaves 500 characters, while 10^12
    // becomes 100000.
    F figures;
    // No status fits in none: such a figure says nothing.
    if (limit >= 1)
        figures.characterLimit = int(std::min(limit, double(F::MaxCharacterLimit)));
    figures.urlLength = int(std::clamp(url, 0.0, double(F::MaxUrlLength)));
    const double imageBytes = instance.value(QStringLiteral("configuration"))
                                  .toObject()
                                  .value(QStringLiteral("media_attachments"))
                                  .toObject()
                                  .value(QStringLiteral("image_size_limit"))
                                  .toDouble(0);
    // A figure below a byte, or beyond any file, says nothing.
    if (imageBytes >= 1 && imageBytes < 1e15)
        figures.imageSizeLimit = qint64(imageBytes);
    // Set even when single figures were lacking: an answer was read, so refresh() asks no more.
    figures.known = true;
    return figures;
}

MastodonInstanceLimits::MastodonInstanceLimits(const ServiceEndpoint &endpoint,
                                               const QString &token, MastodonLimitsTiming timing)
    : m_endpoint(endpoint), m_token(token), m_timing(timing) {
    m_endpoint.http.timeoutMs = std::min(m_endpoint.http.timeoutMs, m_timing.timeoutMs);
    // No deadline applies, but m_stop can break the exchange off.
    m_endpoint.http.budget = ExchangeBudget{ExchangeBudget::NoDeadline, &m_stop};
}

MastodonInstanceLimits::~MastodonInstanceLimits() {
    // The stop comes before the wait, which could otherwise last until the time-out. The thread
    // uses this object's members, so it must end before they go.
    m_stop.stop(0);
    if (m_question)
        m_question->wait();
}

void MastodonInstanceLimits::refresh() {
    if (m_question && !m_question->isFinished())
        return;
    {
        const QMutexLocker lock(&m_mutex);
        if (m_figures.known || ProcessMonotonicMs() < m_nextQuestionMs)
            return;
    }
    // A finished question is still joined before reset() deletes its QThread.
    if (m_question)
        m_question->wait();
    m_question.reset(QThread::create([this] { ask(); }));
    m_question->setObjectName(QStringLiteral("Mastodon.Instance"));
    m_question->start();
}

MastodonInstanceFigures MastodonInstanceLimits::figures() const {
    const QMutexLocker lock(&m_mutex);
    return m_figures;
}

void MastodonInstanceLimits::ask() {
    try {
        remember(SendMastodonRequest(
            m_endpoint,
            MastodonGetRequest(m_endpoint, QStringLiteral("/api/v2/instance"), m_token)));
    } catch (...) {
        // Nothing may escape this thread: a failed question is asked again later.
        remember(HttpResult());
    }
}

void MastodonInstanceLimits::remember(const HttpResult &result) {
    // Parsed before the lock is taken, so figures() is not held up by it.
    const QJsonObject answer = JsonObjectOf(result.body);
    const QMutexLocker lock(&m_mutex);
    if (result.ok && !answer.isEmpty()) {
        m_figures = MastodonFiguresOf(answer);
        return;
    }
    // Asked again after a wait that doubles with every failure.
    m_retryMs =
        m_retryMs == 0 ? m_timing.firstRetryMs : std::min(m_retryMs * 2, m_timing.longestRetryMs);
    // With the default timing the waits are 30, 60, 120, 240, 480 and then 600 seconds.
    m_nextQuestionMs = ProcessMonotonicMs() + m_retryMs;
}
