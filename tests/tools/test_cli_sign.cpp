// zentrel-cli sign prints what oauthlib computes for the same fixed request.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Runs a program to its end and returns its standard output. A non-zero exit code is reported as a
// test failure but does not stop the test, so the caller still gets whatever was printed.
QByteArray run(const QString &program, const QStringList &args, const QByteArray &input = {}) {
    QProcess process;
    process.start(program, args);
    process.write(input);
    // Closing the channel gives the program end of file; one that reads its whole input would
    // otherwise wait until the time-out.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    return process.readAllStandardOutput();
}

TEST(ZentrelCliSign, PrintsBaseStringSignatureAndHeaderMatchingOauthlib) {
    // One request for both sides: the script reads it as JSON, the program gets it as options,
    // with the empty callback and status left out. Nonce and timestamp are fixed because a
    // signature covers them. The secret "cs+/=" holds characters that OAuth percent-encodes in the
    // signing key.
    const QJsonObject request{
        {"method", "POST"},
        {"url", "https://api.twitter.com/oauth/access_token"},
        {"consumer_key", "Abc123ConsumerKey0001"},
        {"consumer_secret", "cs+/="},
        {"token", "reqtoken"},
        {"token_secret", "reqsecret"},
        {"callback", ""},
        {"verifier", "0123456"},
        {"status", ""},
        {"nonce", "0123456789abcdefghijABCDEFGHIJ01"},
        {"timestamp", "1397380572"},
    };
    const QStringList lines =
        QString::fromUtf8(
            run(QStringLiteral(ZENTREL_BINARY_DIR "/tools/zentrel-cli/zentrel-cli"),
                {"sign", "--method", "POST", "--url", request["url"].toString(), "--consumer-key",
                 request["consumer_key"].toString(), "--consumer-secret",
                 request["consumer_secret"].toString(), "--token", "reqtoken", "--token-secret",
                 "reqsecret", "--verifier", "0123456", "--nonce", request["nonce"].toString(),
                 "--timestamp", "1397380572"}))
            .split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4); // three lines and the trailing newline
    const QJsonObject expected =
        QJsonDocument::fromJson(
            run(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(ZENTREL_SOURCE_DIR "/tests/twitter/oauthlib_sign.py")},
                QJsonDocument(QJsonArray{request}).toJson()))
            .array()
            .at(0)
            .toObject();
    EXPECT_EQ(lines[0], expected["base_string"].toString());
    EXPECT_EQ(lines[1], expected["signature"].toString());
    EXPECT_EQ(lines[2], QStringLiteral("OAuth oauth_consumer_key=\"Abc123ConsumerKey0001\", "
                                       "oauth_nonce=\"0123456789abcdefghijABCDEFGHIJ01\", "
                                       "oauth_signature=\"") +
                            lines[1] +
                            QStringLiteral("\", oauth_signature_method=\"HMAC-SHA1\", "
                                           "oauth_timestamp=\"1397380572\", "
                                           "oauth_token=\"reqtoken\", oauth_version=\"1.0\""));
}

} // namespace
