// The prepared signer against the plain signing path: one signer kept across
// token changes must sign every request as a fresh one would.
#include "twitter/oauthsigner.h"

#include <gtest/gtest.h>

namespace {

// Signs one sequence of requests twice, once with a single OAuthSigner kept for the whole run and
// once with SignOAuthRequest, which starts anew each time. The steps in clientLife are ordered so
// that token, secrets and consumer key change between neighbours. Whatever the kept signer
// prepared for one step must therefore give way at the next, and base string, signature and header
// must agree at each step.
struct SignStep {
    const char *what;
    HttpMethod method;
    QString url;
    OAuthFields fields;
};

OAuthFields credentials(const QString &token, const QString &tokenSecret) {
    OAuthFields f;
    f.consumerKey = QStringLiteral("Abc123ConsumerKey0001");
    f.consumerSecret = QStringLiteral("Consumer+Secret/=");
    f.token = token;
    f.tokenSecret = tokenSecret;
    // Nonce and time are the same in all steps, so two signatures can differ only through method,
    // URL, credentials and the other fields.
    f.nonce = QStringLiteral("kYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg");
    f.timeStamp = QStringLiteral("1397380572");
    return f;
}

SignStep step(const char *what, HttpMethod method, const char *path, OAuthFields fields) {
    return {what, method, QStringLiteral("https://api.twitter.com") + QLatin1String(path),
            std::move(fields)};
}

// The client's life: the PIN flow, posts, a timeline read, a new token set
// by hand, a second PIN flow, and the first token again.
QList<SignStep> clientLife() {
    // No token and no secret: the signing key ends in its ampersand. This step comes back later,
    // after tokens have been used, to show that the signer also returns to the empty pair.
    OAuthFields requestToken = credentials({}, {});
    requestToken.callback = QStringLiteral("oob");
    OAuthFields accessToken = credentials(QStringLiteral("reqTok"), QStringLiteral("reqSecret"));
    accessToken.verifier = QStringLiteral("0123456");
    const OAuthFields first = credentials(QStringLiteral("1234-First"), QStringLiteral("FirstSec"));
    OAuthFields post = first;
    post.status = PercentEncodeUTF8(QStringLiteral("地震 M5.0 1+1*~"));
    OAuthFields otherPost = credentials(QStringLiteral("5678-Other"), QStringLiteral("Other+Sec"));
    otherPost.status = post.status;
    // Keeps the token and changes its secret. A signer that compared only the token would go on
    // signing with "Other+Sec".
    OAuthFields sameTokenOtherSecret = otherPost;
    sameTokenOtherSecret.tokenSecret = QStringLiteral("Renewed");
    OAuthFields otherConsumerSecret = post;
    otherConsumerSecret.consumerSecret = QStringLiteral("AnotherConsumerSecret");
    // Built from the step before, so between these two steps the consumer key is the one thing
    // that changes.
    OAuthFields otherConsumerKey = otherConsumerSecret;
    otherConsumerKey.consumerKey = QStringLiteral("AnotherConsumerKey");
    return {
        step("request token", HttpPost, "/oauth/request_token", requestToken),
        step("access token", HttpPost, "/oauth/access_token", accessToken),
        step("post", HttpPost, "/1.1/statuses/update.json", post),
        step("timeline", HttpGet, "/1.1/statuses/home_timeline.json", first),
        step("post again", HttpPost, "/1.1/statuses/update.json", post),
        step("token set by hand", HttpPost, "/1.1/statuses/update.json", otherPost),
        step("same token, new secret", HttpPost, "/1.1/statuses/update.json", sameTokenOtherSecret),
        step("second request token", HttpPost, "/oauth/request_token", requestToken),
        step("first token again", HttpGet, "/1.1/statuses/home_timeline.json", first),
        step("other consumer secret", HttpPost, "/1.1/statuses/update.json", otherConsumerSecret),
        step("other consumer key", HttpPost, "/1.1/statuses/update.json", otherConsumerKey),
    };
}

TEST(OAuthSigner, KeptAcrossTokenChangesSignsAsTheFreshPathDoes) {
    // Lives outside the loop on purpose: a signer made per step would have nothing left over to
    // get wrong.
    OAuthSigner signer;
    for (const SignStep &s : clientLife()) {
        const OAuthSignature kept = signer.sign(s.method, s.url, s.fields);
        const OAuthSignature fresh = SignOAuthRequest(s.method, s.url, s.fields);
        EXPECT_EQ(kept.baseString, fresh.baseString) << s.what;
        EXPECT_EQ(kept.signature, fresh.signature) << s.what;
        // Follows from the fields: the request token step gives callback without token, the access
        // token step gives token without callback.
        const HeaderPairs pairs{!s.fields.callback.isEmpty(), !s.fields.token.isEmpty()};
        EXPECT_EQ(signer.authorizationHeader(s.fields, kept.signature, pairs),
                  AuthorizationHeader(s.fields, fresh.signature, pairs).toLatin1())
            << s.what;
    }
}

} // namespace
