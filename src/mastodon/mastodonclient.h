#pragma once

#include "mastodon/mastodonaccount.h"
#include "mastodon/mastodoninstancelimits.h"
#include "posting/destinationclient.h"

#include <optional>

// Posts reports to one Mastodon account: the picture first (waiting while
// the instance processes it), then the status with an Idempotency-Key, so
// that a repeated request never makes a second post. Runs on the
// destination's thread; every call blocks until the answer or the time-out.
// The instance's limits are asked beside the posts, never before one.
class MastodonClient : public DestinationClient {
public:
    // The longest wait for the instance to process a picture, and the pause
    // between two questions about it.
    static constexpr qint64 MaxProcessingWaitMs = 30000;
    static constexpr qint64 ProcessingPollMs = 500;

    explicit MastodonClient(MastodonAccount account, MastodonLimitsTiming limitsTiming = {});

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
                          bool asReply);
    PostOutcome outcomeOf(const HttpResult &result, const Report &report,
                          const ClientReportSink &reports);

    const MastodonAccount m_account;
    MastodonInstanceLimits m_limits;
    // The account's endpoint with the budget of the post under way.
    ServiceEndpoint m_endpoint;
    std::shared_ptr<HttpConnections> m_connections; // kept since warmUp()
};
