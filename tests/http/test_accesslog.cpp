// The access log: written only while switched on, secrets masked.
#include "http/accesslog.h"

#include "support/tempappdir.h"

#include <gtest/gtest.h>

namespace {

// The other services' secrets: tokens, passwords, codes and bearer tokens,
// in JSON, in forms and in headers; what names no secret stays readable.
TEST(MaskSecrets, HidesEveryServicesTokensPasswordsAndCodes) {
    struct Case {
        const char *text, *masked;
    };
    const Case cases[] = {
        {R"({"identifier":"a.b","password":"abcd-efgh"})",
         R"({"identifier":"a.b","password":"****"})"},
        {R"({"accessJwt": "eyJ.a\"b", "refreshJwt":"eyJ.c","did":"did:plc:x"})",
         R"({"accessJwt": "****", "refreshJwt":"****","did":"did:plc:x"})"},
        {R"({"i":"misskeytoken","text":"地震","visibility":"public"})",
         R"({"i":"****","text":"地震","visibility":"public"})"},
        {R"({"ok":true,"token":"t0ken","user":{"username":"zen"}})",
         R"({"ok":true,"token":"****","user":{"username":"zen"}})"},
        {R"({"access_token":"abc","token_type":"Bearer","scope":"write"})",
         R"({"access_token":"****","token_type":"Bearer","scope":"write"})"},
        {"Authorization: Bearer eyJhbGci.x.y\r\n", "Authorization: Bearer ****\r\n"},
        {"grant_type=authorization_code&code=XYZ&client_secret=S&client_id=C",
         "grant_type=authorization_code&code=****&client_secret=****&client_id=C"},
        {"\r\ntoken=abc&client_id=C", "\r\ntoken=****&client_id=C"},
        {R"({"error":{"code":"RATE_LIMIT_EXCEEDED","message":"Rate limit exceeded."}})",
         R"({"error":{"code":"RATE_LIMIT_EXCEEDED","message":"Rate limit exceeded."}})"},
        {"no secrets here", "no secrets here"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MaskSecrets(QString::fromUtf8(c.text)), QString::fromUtf8(c.masked)) << c.text;
}

TEST(MaskSecrets, HidesTheSignatureAndTokenSecrets) {
    EXPECT_EQ(
        MaskSecrets(QStringLiteral("OAuth oauth_nonce=\"n\", oauth_signature=\"ab%2Bc%3D\", "
                                   "oauth_token=\"t\"")),
        QStringLiteral("OAuth oauth_nonce=\"n\", oauth_signature=\"****\", oauth_token=\"t\""));
    EXPECT_EQ(MaskSecrets(QStringLiteral("oauth_token=T&oauth_token_secret=S3cret&user_id=1")),
              QStringLiteral("oauth_token=T&oauth_token_secret=****&user_id=1"));
}

TEST(AccessLog, WritesNothingUntilEnabledThenMaskedEntriesWithTimeStamps) {
    TempAppDir dir;
    const FixedClock clock(QDateTime(QDate(2014, 4, 13), QTime(18, 16, 12)));
    AccessLog log(dir.file(QStringLiteral("ZentrelAccess.log")), clock);
    const HeaderList headers{{"Authorization", "OAuth oauth_signature=\"SECRETSIG\""}};

    log.logRequest("POST", QStringLiteral("https://h/oauth/access_token"), headers,
                   QStringLiteral("oauth_verifier=123"));
    EXPECT_TRUE(dir.read(QStringLiteral("ZentrelAccess.log")).isEmpty());

    log.setEnabled(true);
    log.logRequest("POST", QStringLiteral("https://h/oauth/access_token"), headers,
                   QStringLiteral("oauth_verifier=123"));
    log.logResponse(QStringLiteral("HTTP/1.1 200 OK"), {},
                    "oauth_token=T&oauth_token_secret=TOPSECRET");
    log.logFailure(QStringLiteral("Read timed out."));
    const QString text = QString::fromUtf8(dir.read(QStringLiteral("ZentrelAccess.log")));
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("2014/04/13 18:16:12 Sent\r\nPOST https://h/oauth/access_token\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("oauth_verifier=123")));
    EXPECT_TRUE(text.contains(QStringLiteral("2014/04/13 18:16:12 Recv\r\nHTTP/1.1 200 OK")));
    EXPECT_TRUE(text.contains(QStringLiteral("2014/04/13 18:16:12 Fail\r\nRead timed out.")));
    EXPECT_FALSE(text.contains(QStringLiteral("SECRETSIG")));
    EXPECT_FALSE(text.contains(QStringLiteral("TOPSECRET")));

    log.setEnabled(false);
    log.logFailure(QStringLiteral("after"));
    EXPECT_FALSE(QString::fromUtf8(dir.read(QStringLiteral("ZentrelAccess.log")))
                     .contains(QStringLiteral("after")));
}

} // namespace
