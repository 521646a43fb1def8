/*
 * Obtains an access token in one of two ways and checks that the answer names a usable user before
 * keeping it. start() makes up a session id and puts it in the address of the page to open;
 * finish() asks the server about that same id, so it works only after a start() that succeeded.
 * useToken() needs no session. m_accessToken changes only at the very end of finish() or
 * useToken(), so a failed step leaves the earlier token in place.
 */
#include "misskey/misskeyauthorization.h"

#include "http/servervalues.h"
#include "misskey/misskeyapi.h"

#include <QUrlQuery>
#include <QUuid>

namespace {

const QString AppName = QStringLiteral("Zentrel");

AuthStep failed(const QString &why) {
    return {false, {}, why};
}

AuthStep badHost(const QString &host) {
    return failed(QStringLiteral("not a host name: \"%1\"").arg(host));
}

} // namespace

MisskeyAuthorization::MisskeyAuthorization(ServiceEndpoint endpoint)
    : m_endpoint(std::move(endpoint)) {}

AuthStep MisskeyAuthorization::start() {
    const QString session = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QUrl url = m_endpoint.url(QStringLiteral("/miauth/") + session,
                                    QUrlQuery{{QStringLiteral("name"), AppName},
                                              {QStringLiteral("permission"), MisskeyPermissions}});
    // Tested before the session is stored: with an unusable host, a session from an earlier
    // start() stays as it was.
    if (url.isEmpty())
        return badHost(m_endpoint.host);
    m_session = session;
    return {true, url.toString(QUrl::FullyEncoded), {}};
}

AuthStep MisskeyAuthorization::finish() {
    // Empty before the first start() and again after a finish() that succeeded.
    if (m_session.isEmpty())
        return failed(QStringLiteral("no MiAuth session: start connecting first"));
    const QString call = QStringLiteral("miauth/%1/check").arg(m_session);
    // Sent without a token, as there is none yet: the session id in the call's name is what
    // identifies the request.
    const HttpRequest request = MisskeyJsonCall(m_endpoint, call, {}, {});
    if (request.url.isEmpty())
        return badHost(m_endpoint.host);
    const HttpResult result = SendMisskeyCall(m_endpoint, request);
    if (!result.ok)
        return failed(MisskeyFailure(result, call));
    const QJsonObject answer = JsonObjectOf(result.body);
    const QString token = answer.value(QStringLiteral("token")).toString();
    // A call that went through can still mean "not allowed yet". The session is kept on this path,
    // so the user can allow it and finish() can be called again.
    if (!answer.value(QStringLiteral("ok")).toBool() || token.isEmpty())
        return failed(QStringLiteral("Zentrel has not been allowed yet: allow it in the browser, "
                                     "then try again"));
    if (const QString problem = TokenProblem(token); !problem.isEmpty())
        return failed(RefusedServerValue(QStringLiteral("token"), problem));
    const QJsonObject user = answer.value(QStringLiteral("user")).toObject();
    if (const QString problem = MisskeyUserProblem(user); !problem.isEmpty())
        return failed(problem);
    m_session.clear(); // a session gives its token once
    m_accessToken = token;
    return {true, MisskeyUserName(user), {}};
}

AuthStep MisskeyAuthorization::useToken(const QString &token) {
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty())
        return failed(QStringLiteral("no access token given"));
    const QString call = QStringLiteral("i");
    const HttpRequest request = MisskeyJsonCall(m_endpoint, call, {}, trimmed);
    if (request.url.isEmpty())
        return badHost(m_endpoint.host);
    const HttpResult result = SendMisskeyCall(m_endpoint, request);
    if (!result.ok)
        return failed(MisskeyFailure(result, call));
    // For `i` the answer itself is the user object, whereas the MiAuth check holds it under
    // "user".
    const QJsonObject user = JsonObjectOf(result.body);
    if (const QString problem = MisskeyUserProblem(user); !problem.isEmpty())
        return failed(problem);
    m_accessToken = trimmed;
    return {true, MisskeyUserName(user), {}};
}
