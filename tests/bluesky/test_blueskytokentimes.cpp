#include "bluesky/blueskytokentimes.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

QString part(const QByteArray &json) {
    return QString::fromLatin1(
        json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString jwt(const QByteArray &payload) {
    return part(R"({"typ":"at+jwt","alg":"ES256K"})") + QLatin1Char('.') + part(payload) +
           QStringLiteral(".c2lnbmF0dXJl");
}

} // namespace

TEST(BlueskyTokenTimes, OnlyWholeIssueAndExpiryTimesAreRead) {
    struct Case {
        QString token;
        std::optional<qint64> issued, expires;
    };
    const Case cases[] = {
        {jwt(R"({"scope":"com.atproto.appPass","sub":"did:plc:x","iat":1765800000,)"
             R"("exp":1765807200})"),
         1765800000, 1765807200},
        // Base64url that standard base64 would spell with + and /.
        {jwt(R"({"iat":1765800000,"exp":1765807200,"jti":"??>>??"})"), 1765800000, 1765807200},
        {jwt(R"({"iat":1765800000})"), {}, {}},
        {jwt(R"({"exp":1765807200})"), {}, {}},
        {jwt(R"({"iat":1765807200,"exp":1765807200})"), {}, {}},
        {jwt(R"({"iat":1765800000,"exp":1765800000.5})"), {}, {}},
        {jwt(R"({"iat":"1765800000","exp":"1765807200"})"), {}, {}},
        {jwt(R"({"iat":-5,"exp":1765807200})"), {}, {}},
        {jwt(R"({"iat":1,"exp":1e300})"), {}, {}},
        {jwt(R"([1765800000,1765807200])"), {}, {}},
        {jwt("not json"), {}, {}},
        {QStringLiteral("access.c29tZXRoaW5n"), {}, {}},
        {QStringLiteral("a.b!c.d"), {}, {}},
        {QStringLiteral("a.!!!!.c"), {}, {}},
        {QString(), {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.token.toStdString());
        const std::optional<BlueskyTokenTimes> times = ReadBlueskyTokenTimes(c.token);
        ASSERT_EQ(times.has_value(), c.issued.has_value());
        if (times) {
            EXPECT_EQ(times->issuedAt, *c.issued);
            EXPECT_EQ(times->expiresAt, *c.expires);
            EXPECT_EQ(times->lifeSeconds(), *c.expires - *c.issued);
        }
    }
}
