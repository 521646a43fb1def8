#include "bluesky/blueskysessioncalls.h"

#include "bluesky/blueskyxrpc.h"

namespace {

BlueskySessionAnswer sessionFrom(const HttpResult &result) {
    BlueskySessionAnswer answer;
    answer.result = result;
    if (!result.ok) {
        answer.failure = XrpcFailure(result);
        return answer;
    }
    const QJsonObject body = JsonObjectOf(result.body);
    answer.session.accessJwt = body.value(QStringLiteral("accessJwt")).toString();
    answer.session.refreshJwt = body.value(QStringLiteral("refreshJwt")).toString();
    answer.session.did = body.value(QStringLiteral("did")).toString();
    answer.session.handle = body.value(QStringLiteral("handle")).toString();
    const BlueskySession &s = answer.session;
    if (s.accessJwt.isEmpty() || s.refreshJwt.isEmpty() || s.did.isEmpty())
        answer.failure = QStringLiteral("the answer holds no session: ") +
                         QString::fromUtf8(result.body.left(200));
    return answer;
}

} // namespace

BlueskySessionAnswer CreateBlueskySession(const ServiceEndpoint &endpoint,
                                          const QString &identifier, const QString &appPassword,
                                          AccessLog *log) {
    QString name = identifier.trimmed();
    if (name.startsWith(QLatin1Char('@')))
        name.remove(0, 1);
    const QJsonObject body{{QStringLiteral("identifier"), name},
                           {QStringLiteral("password"), appPassword}};
    const HttpRequest request =
        XrpcJsonRequest(endpoint, QStringLiteral("com.atproto.server.createSession"), {}, body);
    return sessionFrom(SendXrpc(request, endpoint, log));
}

BlueskySessionAnswer RefreshBlueskySession(const ServiceEndpoint &endpoint,
                                           const BlueskySession &session, AccessLog *log) {
    const HttpRequest request = XrpcRequest(
        endpoint, "POST", QStringLiteral("com.atproto.server.refreshSession"), session.refreshJwt);
    return sessionFrom(SendXrpc(request, endpoint, log));
}
