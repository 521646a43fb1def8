#pragma once

#include "bluesky/blueskyaccount.h"
#include "bluesky/blueskypostrecord.h"
#include "bluesky/blueskysessioncalls.h"
#include "posting/destinationclient.h"

#include <QJsonObject>
#include <functional>
#include <memory>

// Posts to one Bluesky account on the destination's thread: the picture
// through uploadBlob, then the post through createRecord with a record key
// of its own, so that a repeat of the request cannot post twice. An expired
// access token is refreshed, and only when that fails does it log in again.
class BlueskyClient : public DestinationClient {
public:
    // Told on the destination's thread whenever a login or refresh gave a
    // new session.
    using SessionSink = std::function<void(const BlueskySession &session)>;

    BlueskyClient(BlueskyAccount account, SessionSink sessionChanged);
    ~BlueskyClient() override;

    void warmUp() override;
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
    // The picture as an uploaded blob; empty when the post goes without
    // one. False when the post cannot go at all.
    bool uploadPicture(const Report &report, const ClientReportSink &reports,
                       BlueskyPostParts &parts, PostOutcome &outcome);
    std::optional<HttpResult> createRecord(const Report &report, const QString &rkey,
                                           const QJsonObject &record,
                                           const ClientReportSink &reports, PostOutcome &outcome);
    std::optional<QJsonObject> existingRecord(const QString &rkey);
    void fail(PostOutcome &outcome, const QString &place, const HttpResult &result,
              const ClientReportSink &reports) const;
    void failSession(PostOutcome &outcome, const QString &place,
                     const BlueskySessionAnswer &answer, const ClientReportSink &reports) const;
    static void failWith(PostOutcome &outcome, const QString &place, const QString &message,
                         const ClientReportSink &reports);

    BlueskyAccount m_account; // its endpoint carries the budget of the post under way
    Report m_report;          // the report under way
    SessionSink m_sessionChanged;
    std::unique_ptr<AccessLog> m_log;
};
