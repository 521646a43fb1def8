// Reading a PDS's answers, and what the access log may show of a call.
#include "bluesky/blueskyxrpc.h"

#include <gtest/gtest.h>

namespace {

// Success follows from the status alone: 200 to 299 is ok and leaves the error empty, as for a
// real answer.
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

TEST(BlueskyXrpc, ReadsErrorsAndExpiry) {
    const HttpResult expired =
        answer(400, R"({"error":"ExpiredToken","message":"Token has expired"})");
    // Expiry takes both the status 400 and the error name: another name with 400, or the same name
    // with 500, does not count.
    EXPECT_TRUE(IsExpiredToken(expired));
    EXPECT_EQ(XrpcFailure(expired),
              QStringLiteral("HTTP/1.1 400 Status: ExpiredToken: Token has expired"));
    EXPECT_FALSE(IsExpiredToken(answer(400, R"({"error":"InvalidToken"})")));
    EXPECT_FALSE(IsExpiredToken(answer(500, R"({"error":"ExpiredToken"})")));

    // Without a body there is nothing to append, so the transport's error stands alone.
    HttpResult silent;
    silent.error = QStringLiteral("Operation timed out");
    EXPECT_EQ(XrpcFailure(silent), QStringLiteral("Operation timed out"));
}

} // namespace
