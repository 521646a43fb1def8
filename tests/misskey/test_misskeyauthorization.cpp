// Connecting a Misskey account, through MiAuth and with a pasted token,
// against the Misskey stand-in over real HTTPS on loopback.
#include "misskey/misskeyauthorization.h"
#include "misskey/misskeyclient.h"

#include "misskeystandin.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QUuid>
#include <gtest/gtest.h>

using namespace MisskeyStandin;

namespace {

class MisskeyAuthorizationTest : public ::testing::Test {
protected:
    MisskeyAuthorizationTest() : standin(options()) {}

    // Opens the page as the user's browser would; the stand-in takes that
    // as the user allowing Zentrel.
    void allowInBrowser(const QString &url) {
        HttpRequest request;
        request.method = "GET";
        request.url = QUrl(url);
        const HttpResult result = SendHttpRequest(request, endpoint(standin).http, nullptr);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
    }

    // Whether token can post a note with a picture.
    bool postsWith(const QString &token) {
        // The account is the usual one with only its token replaced, so the result depends on the
        // token. The helper returns a value, which rules out the fatal ASSERT macros, hence
        // EXPECT.
        MisskeyAccount a = account(standin);
        a.accessToken = token;
        const QString path = dir.filePath(QStringLiteral("map.png"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG\r\n\x1a\nmap");
        file.close();
        Report r;
        r.text = QStringLiteral("テスト投稿");
        r.picture = path;
        QStringList reports;
        const PostOutcome outcome = MisskeyClient(a).post(
            r, {}, [&](const QString &t1, const QString &t2) { reports << t1 + t2; });
        // The single report line matters as much as ok: a picture that could not be uploaded is
        // left out and the note still posted, but that adds a second line. One line therefore
        // shows that the token covers both the drive and the notes.
        return outcome.ok && reports.size() == 1;
    }

    QTemporaryDir dir;
    ApiStandin standin;
};

TEST_F(MisskeyAuthorizationTest, MiAuthGivesATokenOnceTheUserHasAllowedIt) {
    ServiceEndpoint e = endpoint(standin);
    // The log is turned on here so that the end of the test can check that the token did not reach
    // it.
    e.accessLogFile = dir.filePath(QStringLiteral("access.log"));
    MisskeyAuthorization auth(e);
    const AuthStep start = auth.start();
    ASSERT_TRUE(start.ok) << start.error.toStdString();

    const QUrl url(start.value);
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(QStringLiteral("%1:%2").arg(url.host()).arg(url.port()), standin.host());
    ASSERT_TRUE(url.path().startsWith(QStringLiteral("/miauth/")));
    const QString session = url.path().mid(int(qstrlen("/miauth/")));
    // QUuid::fromString gives a null UUID for text it cannot parse, so this checks the session's
    // form.
    EXPECT_FALSE(QUuid::fromString(session).isNull()) << session.toStdString();
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("name")), QStringLiteral("Zentrel"));
    // Decoded in full, since the colons and commas of the list may be percent-encoded in the URL.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("permission"), QUrl::FullyDecoded),
              QStringLiteral("read:account,write:notes,write:drive"));

    // Before the user has allowed it: no token, and the session stays.
    const AuthStep early = auth.finish();
    EXPECT_FALSE(early.ok);
    EXPECT_FALSE(early.error.isEmpty());
    EXPECT_TRUE(auth.accessToken().isEmpty());

    allowInBrowser(start.value);
    const AuthStep finish = auth.finish();
    ASSERT_TRUE(finish.ok) << finish.error.toStdString();
    EXPECT_EQ(finish.value, UserName);
    const QString token = auth.accessToken();
    EXPECT_FALSE(token.isEmpty());
    EXPECT_TRUE(postsWith(token));
    // The token MiAuth gave can be checked as a pasted one is.
    EXPECT_TRUE(MisskeyAuthorization(endpoint(standin)).useToken(token).ok);

    // One check from the early finish and one from the successful one. The count has to be taken
    // before finish is called a third time below.
    EXPECT_EQ(requestsTo(standin, QStringLiteral("/api/miauth/%1/check").arg(session)).size(), 2);

    // The session gives its token once.
    EXPECT_FALSE(auth.finish().ok);

    QFile log(e.accessLogFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    // That the check request is in the log shows that something was written, so the token's
    // absence on the next line means more than an empty file.
    EXPECT_TRUE(logged.contains(QStringLiteral("/check")));
    EXPECT_FALSE(logged.contains(token));
}

TEST_F(MisskeyAuthorizationTest, APastedTokenIsCheckedWithTheServer) {
    struct Case {
        const char *name;
        QString token;
        bool ok;
        const char *errorHas;
        int requests;
    };
    // The pasted text is trimmed before use: the token with spaces around it ends up equal to
    // Token, and one of spaces alone is refused without a request.
    const Case cases[] = {
        {"the token", Token, true, "", 1},
        {"with spaces around it", QStringLiteral("  ") + Token + QStringLiteral("\n"), true, "", 1},
        {"a wrong one", QStringLiteral("wrong-token"), false, "401 AUTHENTICATION_FAILED", 1},
        {"none", QStringLiteral("  "), false, "no access token", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = requestsTo(standin, QStringLiteral("/api/i")).size();
        MisskeyAuthorization auth(endpoint(standin));
        const AuthStep step = auth.useToken(c.token);
        EXPECT_EQ(step.ok, c.ok) << step.error.toStdString();
        EXPECT_EQ(requestsTo(standin, QStringLiteral("/api/i")).size(), before + c.requests);
        if (c.ok) {
            EXPECT_EQ(step.value, UserName);
            EXPECT_EQ(auth.accessToken(), Token);
        } else {
            EXPECT_TRUE(step.error.contains(QLatin1String(c.errorHas))) << step.error.toStdString();
            EXPECT_TRUE(auth.accessToken().isEmpty());
        }
    }
}

TEST_F(MisskeyAuthorizationTest, FailuresAreClearAndSendNothingWhereTheyCannot) {
    ServiceEndpoint bad = endpoint(standin);
    bad.host = QStringLiteral("https://misskey.example/");
    MisskeyAuthorization badHost(bad);
    // A scheme and a closing slash make the setting more than a host name, and both ways of
    // connecting have to refuse it.
    for (const AuthStep &step : {badHost.start(), badHost.useToken(Token)}) {
        EXPECT_FALSE(step.ok);
        EXPECT_TRUE(step.error.contains(QStringLiteral("not a host name")))
            << step.error.toStdString();
    }
    MisskeyAuthorization notStarted(endpoint(standin));
    EXPECT_FALSE(notStarted.finish().ok);
    // Covers the bad host and the finish without a start together. It has to come before the
    // faults below, which do send requests.
    EXPECT_TRUE(standin.requests().isEmpty());

    // A server that fails or is silent is an error, not an empty success.
    for (const char *fault : {"status:500", "stall", "drop"}) {
        SCOPED_TRACE(fault);
        standin.queueFaults({QString::fromLatin1(fault)});
        MisskeyAuthorization auth(endpoint(standin));
        const AuthStep step = auth.useToken(Token);
        EXPECT_FALSE(step.ok);
        EXPECT_FALSE(step.error.isEmpty());
    }
}

// What the server gives that the settings keep (the account's name, a
// MiAuth token) is checked first: a line break, a NUL, a megabyte or an
// 800 kB token is refused with one line, and no token is kept.
TEST_F(MisskeyAuthorizationTest, RefusesANameOrATokenThatCannotBeKept) {
    enum Way { MiAuth, Pasted };
    struct Case {
        Way way;
        const char *fault;
        const char *why;
    };
    // The bounds differ: a name may have 64 characters and a token 8192. An answer that lacks the
    // name altogether has its own message.
    const Case cases[] = {
        {Pasted, "hostile:value-newline",
         "username in the server's answer cannot be kept (it holds a control character)"},
        {Pasted, "hostile:value-nul",
         "username in the server's answer cannot be kept (it holds a control character)"},
        {Pasted, "hostile:value-huge",
         "username in the server's answer cannot be kept (it is longer than 64 characters)"},
        {Pasted, "hostile:value-missing", "the server's answer names no user"},
        {MiAuth, "hostile:value-newline",
         "username in the server's answer cannot be kept (it holds a control character)"},
        {MiAuth, "hostile:token-huge",
         "token in the server's answer cannot be kept (it is longer than 8192 characters)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        MisskeyAuthorization auth(endpoint(standin));
        AuthStep step;
        if (c.way == Pasted) {
            standin.queueFaults({QString::fromLatin1(c.fault)});
            step = auth.useToken(Token);
        } else {
            const AuthStep start = auth.start();
            ASSERT_TRUE(start.ok);
            allowInBrowser(start.value);
            // Queued only after the page has been opened, or that request would use up the fault
            // and the check would get an ordinary answer.
            standin.queueFaults({QString::fromLatin1(c.fault)});
            step = auth.finish();
        }
        EXPECT_FALSE(step.ok);
        // The whole message is compared, so nothing of the refused value can be in it.
        EXPECT_EQ(step.error, QString::fromUtf8(c.why));
        EXPECT_TRUE(auth.accessToken().isEmpty());
    }
}

} // namespace
