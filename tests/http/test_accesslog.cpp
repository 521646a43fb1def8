// The access log: written only while switched on, one whole entry per
// exchange naming the destination and the host, secrets masked, what a
// server sent kept to one line a part.
#include "http/accesslog.h"

#include "support/tempappdir.h"

#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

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
        {R"({"access_token":"a","refresh_token":"REFRESH","expires_in":7200})",
         R"({"access_token":"****","refresh_token":"****","expires_in":7200})"},
        {"grant_type=refresh_token&refresh_token=REFRESH",
         "grant_type=refresh_token&refresh_token=****"},
        {"session eyJhbGciOiJFUzI1NksifQ.eyJzY29wZSI6ImNvbSJ9.sig-_x expired",
         "session **** expired"},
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

AccessLogExchange sampleExchange() {
    AccessLogExchange e;
    e.method = "POST";
    e.url = QStringLiteral("https://api.example:8443/oauth/access_token");
    e.requestHeaders = {{"Authorization", "OAuth oauth_signature=\"SECRETSIG\""}};
    e.requestBody = QStringLiteral("oauth_verifier=123");
    e.statusLine = QStringLiteral("HTTP/1.1 200 OK");
    e.responseHeaders = {{"Content-Type", "text/plain"}};
    e.responseBody = "oauth_token=T&oauth_token_secret=TOPSECRET";
    return e;
}

TEST(AccessLog, WritesNothingUntilEnabledThenOneMaskedEntryPerExchange) {
    TempAppDir dir;
    const FixedClock clock(QDateTime(QDate(2014, 4, 13), QTime(18, 16, 12)));
    AccessLog log(dir.file(QStringLiteral("ZentrelAccess.log")), QStringLiteral("Twitter"), clock);

    log.logExchange(sampleExchange());
    EXPECT_TRUE(dir.read(QStringLiteral("ZentrelAccess.log")).isEmpty());

    log.setEnabled(true);
    log.logExchange(sampleExchange());
    AccessLogExchange failed = sampleExchange();
    failed.statusLine.clear();
    failed.failure = QStringLiteral("Read timed out.");
    log.logExchange(failed);
    const QString text = QString::fromUtf8(dir.read(QStringLiteral("ZentrelAccess.log")));
    EXPECT_EQ(text, QStringLiteral("2014/04/13 18:16:12 Twitter api.example:8443\r\n"
                                   "Sent\r\n"
                                   "POST https://api.example:8443/oauth/access_token\r\n"
                                   "Authorization: OAuth oauth_signature=\"****\"\r\n"
                                   "\r\n"
                                   "oauth_verifier=123\r\n"
                                   "Recv\r\n"
                                   "HTTP/1.1 200 OK\r\n"
                                   "Content-Type: text/plain\r\n"
                                   "\r\n"
                                   "oauth_token=T&oauth_token_secret=****\r\n"
                                   "\r\n"
                                   "2014/04/13 18:16:12 Twitter api.example:8443\r\n"
                                   "Sent\r\n"
                                   "POST https://api.example:8443/oauth/access_token\r\n"
                                   "Authorization: OAuth oauth_signature=\"****\"\r\n"
                                   "\r\n"
                                   "oauth_verifier=123\r\n"
                                   "Fail\r\n"
                                   "Read timed out.\r\n"
                                   "\r\n"));

    log.setEnabled(false);
    log.logExchange(failed);
    EXPECT_EQ(QString::fromUtf8(dir.read(QStringLiteral("ZentrelAccess.log"))), text);
}

// A server's answer cannot forge an entry nor flood the file: its status
// line, each header and the body are one line each, cut.
TEST(AccessLog, WhatAServerSentStaysOneLineAPartAndIsCut) {
    TempAppDir dir;
    AccessLog log(dir.file(QStringLiteral("ZentrelAccess.log")), QStringLiteral("Misskey"));
    log.setEnabled(true);
    AccessLogExchange e = sampleExchange();
    e.statusLine = QStringLiteral("HTTP/1.1 400 Bad\x1b[2J Request");
    e.responseHeaders = {{"X-Note", "a\x07"
                                    "b\x08"
                                    "c"}};
    e.responseBody = "{\"error\":\"x\r\n2024/01/01 00:00:00 Twitter forged\r\nSent\"}" +
                     QByteArray(4000000, 'x');
    log.logExchange(e);
    const QByteArray text = dir.read(QStringLiteral("ZentrelAccess.log"));
    EXPECT_LT(text.size(), 6000);
    EXPECT_FALSE(text.contains('\x1b'));
    EXPECT_FALSE(text.contains('\x07'));
    EXPECT_FALSE(text.contains("\r\nSent\"}"));
    EXPECT_TRUE(text.contains("HTTP/1.1 400 Bad [2J Request\r\nX-Note: a b c\r\n\r\n{\"error\":\"x "
                              "2024/01/01 00:00:00 Twitter forged Sent\"}xxx"));
    EXPECT_EQ(text.count("\r\nSent\r\n"), 1);
}

// Destinations log from threads of their own; each entry reaches the file
// whole, never mixed with another's.
TEST(AccessLog, EntriesOfSeveralThreadsNeverMix) {
    TempAppDir dir;
    const QString file = dir.file(QStringLiteral("ZentrelAccess.log"));
    const FixedClock clock(QDateTime(QDate(2014, 4, 13), QTime(18, 16, 12)));
    const QStringList destinations = {"Twitter", "Mastodon", "Misskey", "Bluesky"};
    constexpr int PerThread = 50;
    auto exchangeOf = [](const QString &destination) {
        AccessLogExchange e = sampleExchange();
        e.url = QStringLiteral("https://") + destination.toLower() + QStringLiteral(".example/x");
        e.responseBody = destination.toUtf8().repeated(500);
        return e;
    };
    std::vector<std::unique_ptr<QThread>> threads;
    for (const QString &destination : destinations) {
        threads.emplace_back(QThread::create([&, destination] {
            AccessLog log(file, destination, clock);
            log.setEnabled(true);
            for (int i = 0; i < PerThread; ++i)
                log.logExchange(exchangeOf(destination));
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        thread->wait();

    const QString text = QString::fromUtf8(dir.read(QStringLiteral("ZentrelAccess.log")));
    qsizetype whole = 0;
    for (const QString &destination : destinations) {
        const QString alone = destination + QStringLiteral(".log");
        AccessLog log(dir.file(alone), destination, clock);
        log.setEnabled(true);
        log.logExchange(exchangeOf(destination));
        const QString entry = QString::fromUtf8(dir.read(alone));
        EXPECT_EQ(text.count(entry), PerThread) << destination.toStdString();
        whole += entry.size() * PerThread;
    }
    EXPECT_EQ(text.size(), whole);
}

} // namespace
