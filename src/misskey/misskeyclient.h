#pragma once

#include "misskey/misskeyaccount.h"
#include "posting/destinationclient.h"

#include <QJsonObject>

// Posts reports as notes to one Misskey account, the picture uploaded to
// the account's drive first. Misskey knows no idempotency key, so no call
// is ever sent twice: a repeat could post the note twice.
class MisskeyClient : public DestinationClient {
public:
    // Misskey's default limit of a note's text, in code points.
    static constexpr int TextLimit = 3000;

    explicit MisskeyClient(MisskeyAccount account);

    void warmUp() override;
    PostOutcome post(const Report &report, const ExchangeBudget &budget,
                     const ClientReportSink &reports) override;

private:
    QString uploadPicture(const Report &report, const ClientReportSink &reports,
                          PostOutcome &outcome);
    HttpResult createNote(const Report &report, const QString &text, const QString &fileId,
                          const ClientReportSink &reports);
    HttpResult sendNote(const QJsonObject &params) const;

    const MisskeyAccount m_account;
    // The account's endpoint with the budget of the post under way.
    ServiceEndpoint m_endpoint;
    std::shared_ptr<HttpConnections> m_connections; // kept since warmUp()
};
