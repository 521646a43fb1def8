#include "mastodon/mastodonauthorization.h"

#include "common/logplaces.h"
#include "mastodon/mastodonrequest.h"

#include <QUrlQuery>

namespace {

AuthStep failedStep(const QString &why) {
    AuthStep step;
    step.error = why;
    return step;
}

AuthStep doneStep(const QString &value) {
    AuthStep step;
    step.ok = true;
    step.value = value;
    return step;
}

QString stringIn(const HttpResult &result, const QString &name) {
    return JsonObjectOf(result.body).value(name).toString();
}

} // namespace

const QString MastodonAuthorization::Scopes =
    QStringLiteral("write:statuses write:media read:accounts");
const QString MastodonAuthorization::RedirectUri = QStringLiteral("urn:ietf:wg:oauth:2.0:oob");

MastodonAuthorization::MastodonAuthorization(ServiceEndpoint endpoint)
    : m_endpoint(std::move(endpoint)) {}

AuthStep MastodonAuthorization::start() {
    m_clientId.clear();
    m_clientSecret.clear();
    m_accessToken.clear();
    if (!ServiceBaseUrl(m_endpoint.host))
        return failedStep(LogMessage::BadHost);
    const HttpResult result = SendMastodonRequest(
        m_endpoint, MastodonFormRequest(m_endpoint, QStringLiteral("/api/v1/apps"),
                                        {{QStringLiteral("client_name"), QStringLiteral("Zentrel")},
                                         {QStringLiteral("redirect_uris"), RedirectUri},
                                         {QStringLiteral("scopes"), Scopes}}));
    if (!result.ok)
        return failedStep(MastodonFailure(result));
    const QString clientId = stringIn(result, QStringLiteral("client_id"));
    const QString clientSecret = stringIn(result, QStringLiteral("client_secret"));
    if (clientId.isEmpty() || clientSecret.isEmpty())
        return failedStep(MastodonPlace::UnexpectedAnswer.arg(QStringLiteral("client_id")));
    m_clientId = clientId;
    m_clientSecret = clientSecret;
    const QUrlQuery query{{QStringLiteral("response_type"), QStringLiteral("code")},
                          {QStringLiteral("client_id"), m_clientId},
                          {QStringLiteral("redirect_uri"), RedirectUri},
                          {QStringLiteral("scope"), Scopes}};
    return doneStep(m_endpoint.url(QStringLiteral("/oauth/authorize"), query).toString());
}

AuthStep MastodonAuthorization::finish(const QString &code) {
    m_accessToken.clear();
    if (m_clientId.isEmpty())
        return failedStep(MastodonPlace::NoAppRegistration);
    if (code.trimmed().isEmpty())
        return failedStep(MastodonPlace::EmptyCode);
    const HttpResult result = SendMastodonRequest(
        m_endpoint,
        MastodonFormRequest(m_endpoint, QStringLiteral("/oauth/token"),
                            {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                             {QStringLiteral("code"), code.trimmed()},
                             {QStringLiteral("client_id"), m_clientId},
                             {QStringLiteral("client_secret"), m_clientSecret},
                             {QStringLiteral("redirect_uri"), RedirectUri},
                             {QStringLiteral("scope"), Scopes}},
                            {QStringLiteral("code"), QStringLiteral("client_secret")}));
    if (!result.ok)
        return failedStep(MastodonFailure(result));
    m_accessToken = stringIn(result, QStringLiteral("access_token"));
    if (m_accessToken.isEmpty())
        return failedStep(MastodonPlace::UnexpectedAnswer.arg(QStringLiteral("access_token")));
    const AuthStep verified = verify();
    if (!verified.ok)
        m_accessToken.clear();
    return verified;
}

AuthStep MastodonAuthorization::verify() {
    const HttpResult result = SendMastodonRequest(
        m_endpoint,
        MastodonGetRequest(m_endpoint, QStringLiteral("/api/v1/accounts/verify_credentials"),
                           m_accessToken));
    if (!result.ok)
        return failedStep(MastodonFailure(result));
    const QString name = stringIn(result, QStringLiteral("username"));
    if (name.isEmpty())
        return failedStep(MastodonPlace::UnexpectedAnswer.arg(QStringLiteral("username")));
    return doneStep(QLatin1Char('@') + name);
}

AuthStep MastodonAuthorization::revoke(const MastodonAccount &account) {
    if (account.accessToken.isEmpty())
        return doneStep({});
    if (account.clientId.isEmpty() || account.clientSecret.isEmpty())
        return failedStep(MastodonPlace::NoAppRegistration);
    const HttpResult result = SendMastodonRequest(
        account.endpoint,
        MastodonFormRequest(account.endpoint, QStringLiteral("/oauth/revoke"),
                            {{QStringLiteral("client_id"), account.clientId},
                             {QStringLiteral("client_secret"), account.clientSecret},
                             {QStringLiteral("token"), account.accessToken}},
                            {QStringLiteral("client_secret"), QStringLiteral("token")}));
    if (!result.ok)
        return failedStep(MastodonFailure(result));
    return doneStep({});
}
