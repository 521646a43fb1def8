/*
 * Logs in to a PDS or refreshes a session, and reads both answers in the same way. Each call
 * builds its request, sends it and hands the result to the one reader, which gives back either a
 * checked session or the reason there is none.
 */
#include "bluesky/blueskysessioncalls.h"

#include "bluesky/blueskyidentity.h"
#include "bluesky/blueskyxrpc.h"

BlueskySessionAnswer ReadBlueskySession(const HttpResult &result) {
    BlueskySessionAnswer answer;
    // The raw result goes along in both cases, so that a caller can still look at the status and
    // error name behind the failure text.
    answer.result = result;
    if (!result.ok) {
        answer.failure = XrpcFailure(result);
        return answer;
    }
    const QJsonObject body = JsonObjectOf(result.body);
    BlueskySession session;
    // A missing field or one that is not a string reads as an empty text, which the check below
    // then judges like any other value.
    session.accessJwt = body.value(QStringLiteral("accessJwt")).toString();
    session.refreshJwt = body.value(QStringLiteral("refreshJwt")).toString();
    session.did = body.value(QStringLiteral("did")).toString();
    session.handle = body.value(QStringLiteral("handle")).toString();
    // The session is kept whole or not at all; the answer itself is never
    // quoted, for it holds the tokens.
    answer.failure = SessionProblem(session);
    // On a refused answer the session stays empty, so callers must look at ok() before they use
    // it.
    if (answer.failure.isEmpty())
        answer.session = session;
    return answer;
}

BlueskySessionAnswer CreateBlueskySession(const ServiceEndpoint &endpoint,
                                          const QString &identifier, const QString &appPassword,
                                          AccessLog *log) {
    // Blanks go first, or the "@" in " @user.example.com" would not be at the start. Only a
    // leading "@" is dropped, so the one inside an e-mail address stays.
    QString name = identifier.trimmed();
    if (name.startsWith(QLatin1Char('@')))
        name.remove(0, 1);
    const QJsonObject body{{QStringLiteral("identifier"), name},
                           {QStringLiteral("password"), appPassword}};
    const HttpRequest request =
        XrpcJsonRequest(endpoint, QStringLiteral("com.atproto.server.createSession"), {}, body);
    return ReadBlueskySession(SendXrpc(request, endpoint, log));
}

BlueskySessionAnswer RefreshBlueskySession(const ServiceEndpoint &endpoint,
                                           const BlueskySession &session, AccessLog *log) {
    // The refresh token takes the bearer's place here, not the access token, and the request has
    // no JSON body. The answer brings both tokens anew, so the caller has to replace the old pair
    // together.
    const HttpRequest request = XrpcRequest(
        endpoint, "POST", QStringLiteral("com.atproto.server.refreshSession"), session.refreshJwt);
    return ReadBlueskySession(SendXrpc(request, endpoint, log));
}
