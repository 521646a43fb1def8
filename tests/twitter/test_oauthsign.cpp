// The signing helpers and the signature itself, checked against oauthlib.
#include "twitter/oauthsign.h"
#include "twitter/oauthsigner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Checks the parts of an OAuth HMAC-SHA1 signature from the bottom up: percent encoding, joining
// of parameters, nonce, time stamp, HMAC, base string and Authorization header. The early tests
// compare with literal strings, for which nonce and time are fixed in the fields. The last test
// gives the same OAuthFields to a Python process and to SignOAuthRequest, then compares base
// string and signature. The form of the status matters throughout: SignOAuthRequest takes it
// percent-encoded already, CreateSignatureFor encodes it itself, and the Python side gets it as
// typed.
struct EncodeCase {
    const char *text;
    const char *utf8Encoded;
};

TEST(PercentEncode, KeepsUnreservedAndEncodesTheRestUppercase) {
    // Encoding works on UTF-8 bytes, not on QString's UTF-16 units: 地 gives the three bytes E5 9C
    // B0, and 😀, two units in a QString, gives one run of four. A space must become %20 and not
    // the + of HTML forms.
    const EncodeCase cases[] = {
        {"地震 M5.0", "%E5%9C%B0%E9%9C%87%20M5.0"},
        {"~-._", "~-._"},
        {"*", "%2A"},
        {"+", "%2B"},
        {" ", "%20"},
        {"a/b=c&d", "a%2Fb%3Dc%26d"},
        {"\r\n", "%0D%0A"},
        {"😀", "%F0%9F%98%80"},
        {"", ""},
    };
    for (const EncodeCase &c : cases)
        EXPECT_EQ(PercentEncodeUTF8(QString::fromUtf8(c.text)), QString::fromUtf8(c.utf8Encoded))
            << c.text;
}

TEST(PercentEncode, AsciiGivesTheSameAsTheUtf8EncoderAndNonAsciiStaysAscii) {
    const QString ascii = QStringLiteral("https://api.twitter.com/1.1/x.json?a=b c*+~");
    EXPECT_EQ(PercentEncode(ascii), PercentEncodeUTF8(ascii));
    // Only a PIN typed with other characters gets here; the output must stay ASCII.
    const QString encoded = PercentEncode(QStringLiteral("１２３"));
    // The full-width １ is U+FF11, in UTF-8 EF BC 91, so three digits give nine escapes.
    EXPECT_EQ(encoded, QStringLiteral("%EF%BC%91%EF%BC%92%EF%BC%93"));
}

TEST(SignatureParams, LeaveOutEmptyValuesAndJoinWithAmpersand) {
    QString params;
    AddSignatureParam(params, QStringLiteral("a"), QString());
    EXPECT_EQ(params, QString());
    AddSignatureParam(params, QStringLiteral("a"), QStringLiteral("1"));
    AddSignatureParam(params, QStringLiteral("b"), QString());
    AddSignatureParam(params, QStringLiteral("c"), QStringLiteral("3"));
    // The skipped b must leave no trace, neither "b=" nor a second ampersand between a and c.
    EXPECT_EQ(params, QStringLiteral("a=1&c=3"));
}

TEST(HeaderParams, WriteEveryPairQuotedEvenWhenEmpty) {
    QString header;
    AddHeaderParam(header, QStringLiteral("a"), QStringLiteral("1"));
    AddHeaderParam(header, QStringLiteral("b"), QString());
    AddHeaderParam(header, QStringLiteral("c"), QStringLiteral("3"));
    // Unlike the signature parameters, the header keeps b with an empty value, and its separator
    // is a comma and a space.
    EXPECT_EQ(header, QStringLiteral("a=\"1\", b=\"\", c=\"3\""));
}

TEST(Nonce, Is32CharactersOfDigitsAndLettersAndNewEachTime) {
    static const QRegularExpression shape(QStringLiteral("^[0-9a-zA-Z]{32}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString nonce = CreateNonce();
        EXPECT_TRUE(shape.match(nonce).hasMatch()) << nonce.toStdString();
        seen.insert(nonce);
    }
    // The set drops duplicates, so a size of 200 means that no nonce came twice.
    EXPECT_EQ(seen.size(), 200);
}

TEST(TimeStamp, IsWholeSecondsSince1970TruncatedTowardZero) {
    // Dropping the milliseconds must not round: 1397380572999 stays at ...572. Before 1970 the cut
    // goes toward zero as well, so -500 gives "0" without a minus sign and -1500 gives "-1", not
    // "-2".
    const struct {
        qint64 msecs;
        const char *expected;
    } cases[] = {
        {1397380572999, "1397380572"},
        {0, "0"},
        {-500, "0"},
        {-1500, "-1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TimeStampFromMSecs(c.msecs), QLatin1String(c.expected)) << c.msecs;
    static const QRegularExpression shape(QStringLiteral("^[0-9]+$"));
    EXPECT_TRUE(shape.match(CreateTimeStamp()).hasMatch());
}

// A SHA-1 digest has 20 bytes. Base64 turns them into seven groups of four, 28 characters, the
// last of which is one "=" of padding. The text comes first and the key second.
TEST(SignHMACSHA1, MatchesRfc2202AndIs28Base64Characters) {
    // RFC 2202 test case 2.
    EXPECT_EQ(SignHMACSHA1(QStringLiteral("what do ya want for nothing?"), QStringLiteral("Jefe")),
              QStringLiteral("7/zfauXrL6LSdBbV8YTfnCWafHk="));
}

OAuthFields statusUpdateFields() {
    OAuthFields f;
    f.consumerKey = QStringLiteral("ck");
    f.consumerSecret = QStringLiteral("cs");
    f.token = QStringLiteral("tok");
    f.tokenSecret = QStringLiteral("ts");
    // Encoded here because SignOAuthRequest expects it so. The base string then encodes the
    // parameters once more, which turns each "%" into "%25".
    f.status = PercentEncodeUTF8(QStringLiteral("地震 M5.0"));
    f.nonce = QStringLiteral("abc");
    f.timeStamp = QStringLiteral("1400000000");
    return f;
}

TEST(SignOAuthRequest, BaseStringCarriesTheDoublyEncodedStatus) {
    const OAuthSignature s = SignOAuthRequest(
        HttpPost, QStringLiteral("https://api.twitter.com/1.1/statuses/update.json"),
        statusUpdateFields());
    // Method, URL and parameters are joined by two bare ampersands; those between parameters
    // appear as %26. The status is traced twice: a space becomes %20 and then %2520, the byte E5
    // becomes %E5 and then %25E5.
    EXPECT_EQ(s.baseString,
              QByteArray("POST&https%3A%2F%2Fapi.twitter.com%2F1.1%2Fstatuses%2Fupdate.json&"
                         "oauth_consumer_key%3Dck%26oauth_nonce%3Dabc%26oauth_signature_method%"
                         "3DHMAC-SHA1%26oauth_timestamp%3D1400000000%26oauth_token%3Dtok%26oauth_"
                         "version%3D1.0%26status%3D%25E5%259C%25B0%25E9%259C%2587%2520M5.0"));
    // The signature comes back percent-encoded, so the "=" that ends the Base64 text reads %3D and
    // can go into the header unchanged.
    EXPECT_TRUE(s.signature.endsWith(QStringLiteral("%3D")));
}

TEST(SignOAuthRequest, RequestTokenCallSignsWithKeyEndingInAmpersand) {
    OAuthFields f;
    f.consumerKey = QStringLiteral("ck");
    f.consumerSecret = QStringLiteral("c+s");
    f.callback = QStringLiteral("oob");
    f.nonce = QStringLiteral("n");
    f.timeStamp = QStringLiteral("1");
    const OAuthSignature s =
        SignOAuthRequest(HttpPost, QStringLiteral("https://h/oauth/request_token"), f);
    EXPECT_FALSE(s.baseString.contains("oauth_token"));
    EXPECT_TRUE(s.baseString.contains("oauth_callback%3Doob%26"));
    // The key is the encoded consumer secret, an ampersand and the encoded token secret. With no
    // token yet the second half is empty, but the ampersand stays: "c+s" gives "c%2Bs&".
    EXPECT_EQ(s.signature, PercentEncode(SignHMACSHA1(QString::fromLatin1(s.baseString),
                                                      QStringLiteral("c%2Bs&"))));
}

TEST(CreateSignatureFor, DrawsNonceAndTimeAndEncodesTheStatusInPlace) {
    OAuthFields f = statusUpdateFields();
    f.status = QStringLiteral("a b");
    f.nonce.clear();
    f.timeStamp.clear();
    const OAuthSignature first =
        CreateSignatureFor(HttpPost, QStringLiteral("https://h/1.1/statuses/update.json"), f);
    EXPECT_EQ(f.status, QStringLiteral("a%20b"));
    EXPECT_EQ(f.nonce.size(), 32);
    EXPECT_FALSE(f.timeStamp.isEmpty());
    // The call left its nonce, time and encoded status in f, so signing f again by the plain path
    // must give the same signature. This is what lets a caller send exactly what was signed.
    EXPECT_EQ(first.signature,
              SignOAuthRequest(HttpPost, QStringLiteral("https://h/1.1/statuses/update.json"), f)
                  .signature);
    const QString firstNonce = f.nonce;
    // The status has to be set afresh, since the first call left it encoded and a second encoding
    // would make "a%2520b" of it. The old nonce stays in f on purpose: it must be replaced
    // although it is not empty.
    f.status = QStringLiteral("a b");
    CreateSignatureFor(HttpPost, QStringLiteral("https://h/1.1/statuses/update.json"), f);
    EXPECT_NE(f.nonce, firstNonce);
}

TEST(AuthorizationHeader, HasThePairsInOrderWithCallbackOnlyForTheRequestTokenCall) {
    OAuthFields f = statusUpdateFields();
    // The signature goes into the header as given. Encoding it again here would turn "SIG%3D" into
    // "SIG%253D".
    EXPECT_EQ(AuthorizationHeader(f, QStringLiteral("SIG%3D"),
                                  {.withCallback = false, .withToken = true}),
              QStringLiteral("OAuth oauth_consumer_key=\"ck\", oauth_nonce=\"abc\", "
                             "oauth_signature=\"SIG%3D\", oauth_signature_method=\"HMAC-SHA1\", "
                             "oauth_timestamp=\"1400000000\", oauth_token=\"tok\", "
                             "oauth_version=\"1.0\""));
    f.token.clear();
    f.callback = QStringLiteral("oob");
    f.verifier = QStringLiteral("123");
    // The flags leave oauth_token out altogether instead of writing it empty, while the empty
    // signature is still written as a pair. The verifier is set but must not show up in the
    // header.
    EXPECT_EQ(AuthorizationHeader(f, QString(), {.withCallback = true, .withToken = false}),
              QStringLiteral("OAuth oauth_callback=\"oob\", oauth_consumer_key=\"ck\", "
                             "oauth_nonce=\"abc\", oauth_signature=\"\", "
                             "oauth_signature_method=\"HMAC-SHA1\", "
                             "oauth_timestamp=\"1400000000\", oauth_version=\"1.0\""));
}

// ---- Against oauthlib -------------------------------------------------------

struct OracleCase {
    HttpMethod method;
    QString url;
    OAuthFields fields; // status as typed, not yet encoded
};

// The method name is looked up by the enum's value, so HTTPMethodNames must keep the order of
// HttpMethod.
QJsonObject toJson(const OracleCase &c) {
    const OAuthFields &f = c.fields;
    return QJsonObject{
        {"method", QLatin1String(HTTPMethodNames[c.method])},
        {"url", c.url},
        {"consumer_key", f.consumerKey},
        {"consumer_secret", f.consumerSecret},
        {"token", f.token},
        {"token_secret", f.tokenSecret},
        {"callback", f.callback},
        {"verifier", f.verifier},
        {"status", f.status},
        {"nonce", f.nonce},
        {"timestamp", f.timeStamp},
    };
}

// Gives back one object per case, in the order of the input. If Python does not start, its output
// is empty, the parsed array is empty too, and the caller's size check ends the test.
QJsonArray signWithOauthlib(const QList<OracleCase> &cases) {
    QJsonArray input;
    for (const OracleCase &c : cases)
        input.append(toJson(c));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(ZENTREL_SOURCE_DIR "/tests/twitter/oauthlib_sign.py")});
    python.write(QJsonDocument(input).toJson());
    // Closing the channel gives the script the end of its input; without it a read up to the end
    // would wait on.
    python.closeWriteChannel();
    python.waitForFinished(60000);
    const QByteArray error = python.readAllStandardError();
    // Anything on the error output fails the test, with the text shown. It has to be an EXPECT,
    // because ASSERT returns without a value and this function must return one.
    EXPECT_TRUE(error.isEmpty()) << error.constData();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

OracleCase statusCase(const QString &status) {
    OracleCase c{HttpPost, QStringLiteral("https://api.twitter.com/1.1/statuses/update.json"), {}};
    c.fields.consumerKey = QStringLiteral("Abc123ConsumerKey0001");
    // The characters + / = change under percent encoding, so a key built from the raw secret would
    // give a wrong signature.
    c.fields.consumerSecret = QStringLiteral("SecretWith+/=Chars");
    c.fields.token = QStringLiteral("1234-AccessToken");
    c.fields.tokenSecret = QStringLiteral("TokenSecret");
    c.fields.status = status;
    c.fields.nonce = CreateNonce();
    c.fields.timeStamp = QStringLiteral("1397380572");
    return c;
}

TEST(SignOAuthRequest, MatchesOauthlibForStatusesAndTokenCalls) {
    QList<OracleCase> cases;
    const QString statuses[] = {
        QStringLiteral("地震 M5.0"),
        QStringLiteral("緊急地震速報（予報） 福島県沖 深さ80km M5.1 最大震度3"),
        QStringLiteral("揺れ 😀🌏 注意"),
        QStringLiteral("1+1=2 * ~tilde~ 100% & more"),
        QStringLiteral("line one\r\nline two\nthree"),
        QStringLiteral("!\"#$'(),/:;<>?@[\\]^`{|}"),
    };
    for (const QString &status : statuses)
        cases << statusCase(status);

    // The three calls without a status differ in their other fields: this one has a callback and
    // no token, the next a token and a verifier, and the last is a GET with a token alone.
    OracleCase requestToken = statusCase(QString());
    requestToken.url = QStringLiteral("https://api.twitter.com/oauth/request_token");
    requestToken.fields.token.clear();
    requestToken.fields.tokenSecret.clear();
    requestToken.fields.callback = QStringLiteral("oob");
    cases << requestToken;

    OracleCase accessToken = statusCase(QString());
    accessToken.url = QStringLiteral("https://api.twitter.com/oauth/access_token");
    accessToken.fields.verifier = QStringLiteral("0123456");
    cases << accessToken;

    OracleCase timeline = statusCase(QString());
    timeline.method = HttpGet;
    // Port 8443 is not the default of https, so it belongs in the URL of the base string.
    timeline.url = QStringLiteral("https://127.0.0.1:8443/1.1/statuses/home_timeline.json");
    cases << timeline;

    const QJsonArray expected = signWithOauthlib(cases);
    // Must stop the test, as the loop reads expected[i] for each case.
    ASSERT_EQ(expected.size(), cases.size());
    // One signer for all cases too, as a client keeps it while its token changes.
    OAuthSigner kept;
    for (qsizetype i = 0; i < cases.size(); ++i) {
        OAuthFields fields = cases[i].fields;
        // The Python side received the typed status from cases, so only this copy is encoded.
        fields.status = PercentEncodeUTF8(fields.status);
        const OAuthSignature ours = SignOAuthRequest(cases[i].method, cases[i].url, fields);
        const QJsonObject theirs = expected[i].toObject();
        EXPECT_EQ(QString::fromLatin1(ours.baseString),
                  theirs[QStringLiteral("base_string")].toString())
            << i;
        EXPECT_EQ(ours.signature, theirs[QStringLiteral("signature")].toString()) << i;
        // The kept signer signs six statuses with one token, then the request token call with
        // none, then the old token again. A key left over from the case before would show here.
        EXPECT_EQ(kept.sign(cases[i].method, cases[i].url, fields).signature,
                  theirs[QStringLiteral("signature")].toString())
            << i;
    }
}

} // namespace
