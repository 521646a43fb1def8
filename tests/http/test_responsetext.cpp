// Reading token responses and percent-decoding their values.
#include "http/responsetext.h"

#include <gtest/gtest.h>

namespace {

TEST(TokenResponseValue, FindsNamesWithoutRegardToCaseFirstValueWinsDecoded) {
    const struct {
        const char *body;
        const char *name;
        const char *expected;
    } cases[] = {
        {"oauth_token=T&oauth_token_secret=S&oauth_callback_confirmed=true", "oauth_token", "T"},
        {"oauth_token=T&oauth_token_secret=S&oauth_callback_confirmed=true", "oauth_token_secret",
         "S"},
        {"OAUTH_TOKEN=T", "oauth_token", "T"},
        {"oauth_token=first&oauth_token=second", "oauth_token", "first"},
        {"oauth_token=T", "oauth_token_secret", ""},
        {"oauth_token=a=b", "oauth_token", "a=b"},
        // The answer is form-encoded: its values are percent-decoded.
        {"oauth_token=%41 ", "oauth_token", "A "},
        {"oauth_token=a%2Bb%3D&oauth_token_secret=S", "oauth_token", "a+b="},
        {"oauth_token=a+b%", "oauth_token", "a+b%"},
        {"oauth_token\r\noauth_token=T", "oauth_token", "T"},
        {"user_id=1\r\noauth_token_secret=S\noauth_token=T", "oauth_token_secret", "S"},
        {"", "oauth_token", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TokenResponseValue(QString::fromUtf8(c.body), QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.expected))
            << c.body << " / " << c.name;
}

TEST(PercentDecodeResponse, DecodesEscapesToUtf8AndLeavesPlusAndStrayPercent) {
    EXPECT_EQ(PercentDecodeResponse("%E5%9C%B0%E9%9C%87 a+b%2a"), QStringLiteral("地震 a+b*"));
    EXPECT_EQ(PercentDecodeResponse("end %4"), QStringLiteral("end %4"));
    EXPECT_EQ(PercentDecodeResponse("100% sure %zz"), QStringLiteral("100% sure %zz"));
    EXPECT_EQ(PercentDecodeResponse("{\"text\":\"地震\"}"), QStringLiteral("{\"text\":\"地震\"}"));
}

} // namespace
