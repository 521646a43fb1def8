#pragma once

#include "mastodon/mastodonaccount.h"
#include "mastodon/mastodoninstancelimits.h"
#include "mastodon/mastodonstatuscheck.h"
#include "posting/destinationclient.h"

#include <optional>

// How a status whose answer was lost (no answer, or a 5xx) is looked for
// before it is sent again. The instance stores the Idempotency-Key only once
// the status is made, so a repeat sent while a slow instance is still making
// the first would make a second one.
struct MastodonRetryTiming {
    qint64 settleMs = 10000; // look this long after a failure before sending again
    qint64 pollMs = 1000;    // between two looks
    // A status made up to this long before the first attempt (by Zentrel's
    // clock) still counts: the instance's clock may be behind.
    qint64 clockSkewMs = 120000;
};

// Posts reports to one Mastodon account: the picture first (waiting while
// the instance processes it), then the status with an Idempotency-Key.
// After a failure that may have made the status anyway, the account's
// latest statuses are looked at first; the status is sent again, under the
// same key, only when it is not there. Runs on the destination's thread;
// every call blocks until the answer or the time-out. The instance's
// limits are asked beside the posts, never before one.
class MastodonClient : public DestinationClient {
public:
    // The longest wait for the instance to process a picture, and the pause
    // between two questions about it.
    static constexpr qint64 MaxProcessingWaitMs = 30000;
    static constexpr qint64 ProcessingPollMs = 500;

    // A status is sent at most this often again.
    static constexpr int MaxStatusRepeats = 2;

    explicit MastodonClient(MastodonAccount account, MastodonLimitsTiming limitsTiming = {},
                            MastodonRetryTiming retryTiming = {});

    void warmUp() override;
    PostOutcome post(const Report &report, const ExchangeBudget &budget,
                     const ClientReportSink &reports) override;

    // The instance's figures as the posts take them now.
    MastodonInstanceFigures instanceFigures() const { return m_limits.figures(); }

private:
    struct Picture {
        QString mediaId;      // empty when it could not be attached
        bool refused = false; // the token was refused: posting would fail too
        QString failure;      // why, when refused
    };

    static std::optional<QString> fittedText(const Report &report,
                                             const MastodonInstanceFigures &figures,
                                             const ClientReportSink &reports);
    Picture uploadPicture(const Report &report, const ClientReportSink &reports);
    std::optional<HttpResult> waitForProcessing(const QString &mediaId);
    HttpResult sendStatus(const Report &report, const QString &text, const QString &mediaId,
                          bool asReply, const ClientReportSink &reports);
    MastodonStatusSearch lookFor(const QString &text, const QDateTime &notBefore);
    bool pauseBeforeRepeat(const MastodonStatusSearch &search, int repeat);
    PostOutcome outcomeOf(const HttpResult &result, const Report &report,
                          const ClientReportSink &reports);

    const MastodonAccount m_account;
    MastodonInstanceLimits m_limits;
    const MastodonRetryTiming m_retryTiming;
    MastodonStatusSearcher m_searcher;
    // The account's endpoint with the budget of the post under way.
    ServiceEndpoint m_endpoint;
    std::shared_ptr<HttpConnections> m_connections; // kept since warmUp()
};
