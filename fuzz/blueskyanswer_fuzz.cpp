// A PDS's answers as they may come: any status, any body. A session is kept
// only whole and valid; every failure is one short clean line.

#include "fuzzanswer.h"
#include "fuzzsupport.h"

#include "bluesky/blueskyidentity.h"
#include "bluesky/blueskypostrecord.h"
#include "bluesky/blueskysessioncalls.h"
#include "bluesky/blueskyxrpc.h"
#include "http/servervalues.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QuietLogs();
    const HttpResult result = FuzzAnswer(data, size);

    const BlueskySessionAnswer answer = ReadBlueskySession(result);
    if (answer.ok()) {
        const BlueskySession &s = answer.session;
        Require(result.ok, "a session comes from a success only");
        Require(DidProblem(s.did).isEmpty(), "a kept DID is valid");
        // The handle may be missing from a kept session, but the DID and both tokens are checked
        // without such an exception.
        Require(s.handle.isEmpty() || HandleProblem(s.handle).isEmpty(), "a kept handle is valid");
        Require(TokenProblem(s.accessJwt).isEmpty() && TokenProblem(s.refreshJwt).isEmpty(),
                "kept tokens are bounded and plain");
    } else {
        // Comparing with a default session catches fields left half filled, such as a good DID
        // stored before a bad token was found.
        Require(answer.session == BlueskySession(), "a refused session keeps nothing");
        Require(IsShowable(answer.failure) && !answer.failure.isEmpty(),
                "a session's failure is one short clean line");
    }

    const QString failure = XrpcFailure(result);
    Require(IsShowable(failure), "a failure is one short clean line");
    // A 400 with an empty body must still give a message; for a success an empty one is accepted.
    Require(result.ok || !failure.isEmpty(), "a failure always says something");
    // The results of these two calls are dropped: they run only so that a crash on odd input shows
    // up.
    IsExpiredToken(result);
    XrpcErrorName(result);
    // A missing or non-string uri or cid becomes an empty string, so the id is built from whatever
    // the body holds.
    const QJsonObject body = JsonObjectOf(result.body);
    const QString postId = BlueskyPostId({body.value(QStringLiteral("uri")).toString(),
                                          body.value(QStringLiteral("cid")).toString()});
    // An id that does not parse is no finding; one that does must be rebuilt exactly, character
    // for character.
    if (const std::optional<BlueskyPostRef> ref = BlueskyPostRefOf(postId))
        Require(BlueskyPostId(*ref) == postId, "a post id reads back as it was given");
    return 0;
}
