#pragma once

#include "bluesky/blueskyaccount.h"
#include "bluesky/blueskypostrecord.h"
#include "bluesky/blueskysessioncalls.h"
#include "posting/destinationclient.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <functional>
#include <memory>

// Posts to one Bluesky account on the destination's thread: the picture
// through uploadBlob, then the post through createRecord with a record key
// of its own, so that a repeat of the request cannot post twice. An expired
// access token is refreshed, and only when that fails does it log in again.
// The session is made ready before the first post and renewed shortly
// before its access token runs out, so that a post needs no extra call.
class BlueskyClient : public DestinationClient {
public:
    // Told on the destination's thread whenever a login or refresh gave a
    // new session.
    using SessionSink = std::function<void(const BlueskySession &session)>;

    BlueskyClient(BlueskyAccount account, SessionSink sessionChanged);
    ~BlueskyClient() override;

    void warmUp() override;
    void readyAccount(const ExchangeBudget &budget) override;
    qint64 msUntilReadyAgain() const override;
    PostOutcome post(const Report &report, const ExchangeBudget &budget,
                     const ClientReportSink &reports) override;

private:
    using RequestFor = std::function<HttpRequest(const QString &accessJwt)>;

    std::optional<HttpResult> sendWithSession(const RequestFor &request,
                                              std::optional<qint64> retryWithin,
                                              const ClientReportSink &reports,
                                              PostOutcome &outcome);
    bool ensureSession(const ClientReportSink &reports, PostOutcome &outcome);
    bool renewSession(const ClientReportSink &reports, PostOutcome &outcome);
    bool logIn(const ClientReportSink &reports, PostOutcome &outcome);
    void takeSession(const BlueskySession &session);
    // Reads when the access token runs out: from its issue time when the PDS
    // has just given it, else from the clock (a session kept between runs).
    void noteAccessEnd(bool justIssued);
    // The access token runs out within marginMs (known only from its JWT).
    bool accessRunsOutWithin(qint64 marginMs) const;
    qint64 renewAheadMs() const;
    // The picture as an uploaded blob; empty when the post goes without
    // one. False when the post cannot go at all.
    bool uploadPicture(const Report &report, const ClientReportSink &reports,
                       BlueskyPostParts &parts, PostOutcome &outcome);
    std::optional<HttpResult> createRecord(const Report &report, const QString &rkey,
                                           const QJsonObject &record,
                                           const ClientReportSink &reports, PostOutcome &outcome);
    bool pauseBeforeRepeat(const Report &report, qint64 pauseMs) const;
    std::optional<QJsonObject> existingRecord(const QString &rkey);
    void leavePictureOut(qint64 limit, BlueskyPostParts &parts, const ClientReportSink &reports);
    void fail(PostOutcome &outcome, const QString &place, const HttpResult &result,
              const ClientReportSink &reports) const;
    void failSession(PostOutcome &outcome, const QString &place, const BlueskySessionAnswer &answer,
                     const ClientReportSink &reports) const;
    static void failWith(PostOutcome &outcome, const QString &place, const QString &message,
                         const ClientReportSink &reports);

    BlueskyAccount m_account; // its endpoint carries the budget of the post under way
    Report m_report;          // the report under way
    QElapsedTimer m_postStarted;
    // The largest picture this server takes in a post: the lexicon's, until
    // the server refuses a smaller one. Kept while the client lives, that is
    // until the account's settings change.
    qint64 m_pictureLimit = BlueskyPictureBytes;
    SessionSink m_sessionChanged;
    // When the access token runs out, in process monotonic time, and how
    // long the PDS lets one live; empty while its JWT does not say.
    std::optional<qint64> m_accessEndsMs;
    qint64 m_accessLifeMs = 0;
    // The last readyAccount() failed: not tried again until a new session.
    bool m_readyFailed = false;
    std::unique_ptr<AccessLog> m_log;
};
