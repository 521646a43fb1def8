// Reading a PDS's answers, and what the access log may show of a call.
#include "bluesky/blueskyxrpc.h"

#include <gtest/gtest.h>

namespace {

TEST(BlueskyXrpc, MasksTokensAndPasswords) {
    struct Case {
        const char *text, *masked;
    };
    const Case cases[] = {
        {R"({"identifier":"a.b","password":"abcd-efgh"})",
         R"({"identifier":"a.b","password":"****"})"},
        {R"({"accessJwt": "eyJ.a\"b", "refreshJwt":"eyJ.c","did":"did:plc:x"})",
         R"({"accessJwt": "****", "refreshJwt":"****","did":"did:plc:x"})"},
        {"Bearer eyJhbGci.x.y", "Bearer ****"},
        {"no secrets here", "no secrets here"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MaskXrpcSecrets(QString::fromUtf8(c.text)), QString::fromUtf8(c.masked));
}

HttpResult answer(int status, const QByteArray &body, const HeaderList &headers = {}) {
    HttpResult result;
    result.ok = status / 100 == 2;
    result.status = status;
    result.body = body;
    result.headers = headers;
    if (!result.ok)
        result.error = QStringLiteral("HTTP/1.1 %1 Status").arg(status);
    return result;
}

TEST(BlueskyXrpc, ReadsErrorsExpiryAndTheWait) {
    const HttpResult expired =
        answer(400, R"({"error":"ExpiredToken","message":"Token has expired"})");
    EXPECT_TRUE(IsExpiredToken(expired));
    EXPECT_EQ(XrpcFailure(expired),
              QStringLiteral("HTTP/1.1 400 Status: ExpiredToken: Token has expired"));
    EXPECT_FALSE(IsExpiredToken(answer(400, R"({"error":"InvalidToken"})")));
    EXPECT_FALSE(IsExpiredToken(answer(500, R"({"error":"ExpiredToken"})")));

    HttpResult silent;
    silent.error = QStringLiteral("Operation timed out");
    EXPECT_EQ(XrpcFailure(silent), QStringLiteral("Operation timed out"));

    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000);
    EXPECT_EQ(XrpcRetryAfterMs(answer(429, "{}", {{"ratelimit-reset", "1700000300"}}), now),
              300000);
    EXPECT_EQ(XrpcRetryAfterMs(answer(429, "{}", {{"Retry-After", "7"}}), now), 7000);
    EXPECT_EQ(XrpcRetryAfterMs(answer(429, "{}"), now), 0);
}

} // namespace
