/*
 * Takes an account through Mastodon's OAuth sign-in by pasted code, and withdraws a token again.
 * start registers the application and keeps its id and secret in the object; finish needs them, so
 * it must follow a successful start on the same object. finish trades the code for a token and
 * lets verify ask the instance for the account's name. revoke stands apart: it works from the
 * account passed to it and leaves the object's own state alone. The outcome of a step, a value or
 * the reason for a failure, travels back in an AuthStep.
 */
#include "mastodon/mastodonauthorization.h"

#include "common/logplaces.h"
#include "http/servervalues.h"
#include "mastodon/mastodonrequest.h"

#include <QUrlQuery>
#include <functional>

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

// A value that is missing or not a JSON string comes back empty, which refusal then reports as an
// unexpected answer.
QString stringIn(const HttpResult &result, const QString &name) {
    return JsonObjectOf(result.body).value(name).toString();
}

// Why the value of name in the answer cannot be kept: missing, or failing
// check; empty when it can.
QString refusal(const QString &name, const QString &value,
                const std::function<QString(QStringView)> &check) {
    if (value.isEmpty())
        return MastodonPlace::UnexpectedAnswer.arg(name);
    const QString problem = check(value);
    return problem.isEmpty() ? QString() : RefusedServerValue(name, problem);
}

} // namespace

// The same list goes into the registration, the authorize URL and the token request: an instance
// does not grant a scope the application was not registered with.
const QString MastodonAuthorization::Scopes =
    QStringLiteral("write:statuses write:media read:accounts read:statuses");
// Has to be identical in all three places too, since OAuth compares the token request's redirect
// URI with the one the code was issued for.
const QString MastodonAuthorization::RedirectUri = QStringLiteral("urn:ietf:wg:oauth:2.0:oob");

MastodonAuthorization::MastodonAuthorization(ServiceEndpoint endpoint)
    : m_endpoint(std::move(endpoint)) {}

AuthStep MastodonAuthorization::start() {
    // Cleared before anything can fail, so that after a failed start finish stops at its missing
    // client id instead of using an earlier registration.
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
    // Both values are checked before either is stored, so the object holds a complete registration
    // or none. If both are bad, the client_id's problem is the one returned.
    for (const QString &why :
         {refusal(QStringLiteral("client_id"), clientId, IdProblem),
          refusal(QStringLiteral("client_secret"), clientSecret, TokenProblem)}) {
        if (!why.isEmpty())
            return failedStep(why);
    }
    m_clientId = clientId;
    m_clientSecret = clientSecret;
    const QUrlQuery query{{QStringLiteral("response_type"), QStringLiteral("code")},
                          {QStringLiteral("client_id"), m_clientId},
                          {QStringLiteral("redirect_uri"), RedirectUri},
                          {QStringLiteral("scope"), Scopes}};
    return doneStep(m_endpoint.url(QStringLiteral("/oauth/authorize"), query).toString());
}

// A failure here leaves the client id and secret in place, so finish can be called again with
// another code without a new registration.
AuthStep MastodonAuthorization::finish(const QString &code) {
    m_accessToken.clear();
    if (m_clientId.isEmpty())
        return failedStep(MastodonPlace::NoAppRegistration);
    // Spaces and line breaks picked up in pasting are dropped here and again in the request; a
    // code of nothing else sends no request.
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
    const QString token = stringIn(result, QStringLiteral("access_token"));
    if (const QString why = refusal(QStringLiteral("access_token"), token, TokenProblem);
        !why.isEmpty())
        return failedStep(why);
    // Stored before the check because verify sends m_accessToken; it is taken back below if the
    // name cannot be had, so a kept token has a confirmed account behind it.
    m_accessToken = token;
    const AuthStep verified = verify();
    if (!verified.ok)
        m_accessToken.clear();
    return verified;
}

// Needs m_accessToken to be set. The username "taro" gives "@taro", which finish passes on as its
// own value.
AuthStep MastodonAuthorization::verify() {
    const HttpResult result = SendMastodonRequest(
        m_endpoint,
        MastodonGetRequest(m_endpoint, QStringLiteral("/api/v1/accounts/verify_credentials"),
                           m_accessToken));
    if (!result.ok)
        return failedStep(MastodonFailure(result));
    const QString name = stringIn(result, QStringLiteral("username"));
    if (const QString why = refusal(QStringLiteral("username"), name, NameProblem); !why.isEmpty())
        return failedStep(why);
    return doneStep(QLatin1Char('@') + name);
}

AuthStep MastodonAuthorization::revoke(const MastodonAccount &account) {
    // Without a token there is nothing to withdraw, so this counts as success and no request is
    // made.
    if (account.accessToken.isEmpty())
        return doneStep({});
    // The revoke request identifies the application by id and secret, so a token stored without
    // them cannot be revoked from here.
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
    // Success is judged by the result alone and the body is not read. The account is const, so
    // forgetting the token is left to the caller.
    return doneStep({});
}
