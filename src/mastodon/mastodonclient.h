#pragma once

#include "mastodon/mastodonaccount.h"
#include "posting/destinationclient.h"

#include <optional>

// Posts reports to one Mastodon account: the picture first (waiting while
// the instance processes it), then the status with an Idempotency-Key, so
// that a repeated request never makes a second post. Runs on the
// destination's thread; every call blocks until the answer or the time-out.
class MastodonClient : public DestinationClient {
public:
    // The status length an instance allows when it does not say.
    static constexpr int DefaultCharacterLimit = 500;
    // The longest wait for the instance to process a picture, and the pause
    // between two questions about it.
    static constexpr qint64 MaxProcessingWaitMs = 30000;
    static constexpr qint64 ProcessingPollMs = 500;

    explicit MastodonClient(MastodonAccount account);

    void warmUp() override;
    PostOutcome post(const Report &report, const ClientReportSink &reports) override;

    // The instance's status length limit, asked once (GET /api/v2/instance);
    // the default while the instance has not answered.
    int characterLimit();

private:
    struct Picture {
        QString mediaId;      // empty when it could not be attached
        bool refused = false; // the token was refused: posting would fail too
        QString failure;      // why, when refused
    };

    Picture uploadPicture(const Report &report, const ClientReportSink &reports);
    std::optional<HttpResult> waitForProcessing(const QString &mediaId, const Report &report);
    HttpResult sendStatus(const Report &report, const QString &text, const QString &mediaId,
                          bool asReply);
    PostOutcome outcomeOf(const HttpResult &result, const ClientReportSink &reports);

    const MastodonAccount m_account;
    std::optional<int> m_characterLimit;
    int m_urlLength = 23;
};
