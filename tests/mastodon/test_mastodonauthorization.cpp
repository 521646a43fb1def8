// Connecting a Mastodon account against the stand-in: the application,
// the code the authorize page shows, the token, revoking it.
#include "mastodon/mastodonauthorization.h"

#include "mastodon/mastodonclient.h"
#include "mastodonfixture.h"
#include "support/cleanline.h"
#include "support/tempappdir.h"

#include <QList>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// Uses EXPECT because the ASSERT macros need a function that returns void. With no record found,
// value(0) gives an empty object and not an access out of range, so the test goes on and fails on
// the fields.
QJsonObject onlyRequest(const MastodonStandin &instance, const QString &path) {
    const QList<QJsonObject> found = instance.requests(path);
    EXPECT_EQ(found.size(), 1) << path.toStdString();
    return found.value(0);
}

// Goes through the whole life of a connection in the order the calls need: start() registers the
// application and gives the page's address, the page gives a code, finish() trades the code for a
// token, a post uses the token and revoke() ends it.
TEST(MastodonAuthorization, ConnectsPostsAndRevokes) {
    TempAppDir appDir;
    MastodonStandin instance;
    ServiceEndpoint endpoint = instance.account().endpoint;
    // Set before the authorization is built and reused for the account below, so registration,
    // token exchange, posts and revocation all go to one log, which is searched for secrets at the
    // end.
    endpoint.accessLogFile = appDir.file(QStringLiteral("access.log"));
    MastodonAuthorization authorization(endpoint);

    const AuthStep started = authorization.start();
    ASSERT_TRUE(started.ok) << started.error.toStdString();
    const QUrl authorizeUrl(started.value);
    EXPECT_EQ(authorizeUrl.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(authorizeUrl.path(), QStringLiteral("/oauth/authorize"));
    const QUrlQuery query(authorizeUrl);
    // The id in the address has to be the one the registration just returned, or the server could
    // not tie the code to this application.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("client_id")), authorization.clientId());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("response_type")), "code");
    // This redirect address asks the server to show the code on a page instead of sending the
    // browser elsewhere. It has to be the same one the application was registered with, which is
    // checked below.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("redirect_uri")), "urn:ietf:wg:oauth:2.0:oob");
    const QJsonObject app = onlyRequest(instance, QStringLiteral("/api/v1/apps"))
                                .value(QStringLiteral("app"))
                                .toObject();
    EXPECT_EQ(app.value(QStringLiteral("client_name")).toString(), "Zentrel");
    EXPECT_EQ(app.value(QStringLiteral("redirect_uris")).toString(), "urn:ietf:wg:oauth:2.0:oob");
    EXPECT_EQ(app.value(QStringLiteral("scopes")).toString(), MastodonAuthorization::Scopes);

    const QString code = CodeFromAuthorizePage(instance.standin(), started.value);
    ASSERT_FALSE(code.isEmpty());
    // The space and the line break stand for a code pasted carelessly; finish() has to trim them
    // before it sends the code.
    const AuthStep finished = authorization.finish(QLatin1Char(' ') + code + QLatin1Char('\n'));
    ASSERT_TRUE(finished.ok) << finished.error.toStdString();
    EXPECT_EQ(finished.value, QStringLiteral("@zentrel"));
    ASSERT_FALSE(authorization.accessToken().isEmpty());

    // The account from the fixture comes with the default token. Endpoint, client id, secret and
    // token are all replaced, so the post proves that the new credentials work.
    MastodonAccount account = instance.account();
    account.endpoint = endpoint;
    account.clientId = authorization.clientId();
    account.clientSecret = authorization.clientSecret();
    account.accessToken = authorization.accessToken();
    CollectedReports reports;
    EXPECT_TRUE(MastodonClient(account)
                    .post(EewReport(1, QStringLiteral("連携後")), {}, reports.sink())
                    .ok);

    const AuthStep revoked = authorization.revoke(account);
    EXPECT_TRUE(revoked.ok) << revoked.error.toStdString();
    // The client still holds the old token and tries to post. The 401 comes from the server, so
    // the token was revoked there and not merely forgotten here.
    const PostOutcome afterRevoke = MastodonClient(account).post(
        EewReport(2, QStringLiteral("解除後"), "2"), {}, reports.sink());
    EXPECT_FALSE(afterRevoke.ok);
    EXPECT_TRUE(afterRevoke.message.contains(QStringLiteral("401")));

    const QString log = QString::fromUtf8(appDir.read(QStringLiteral("access.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("/oauth/token")));
    EXPECT_TRUE(log.contains(QStringLiteral("Bearer ****")));
    // Checks the values themselves as well as the mask, since a secret could also be logged in a
    // request body or an address.
    for (const QString &secret : {authorization.accessToken(), authorization.clientSecret(), code})
        EXPECT_FALSE(log.contains(secret)) << "the access log shows a secret";
}

// One way to fail. With started set, start() must succeed and finish() is the step under test;
// otherwise the very first call has to fail.
struct FailureCase {
    const char *name;
    QString host;
    bool started;
    QString code; // empty: the one the page shows
    QString errorPart;
};

TEST(MastodonAuthorization, AFailedStepSaysWhyAndKeepsNoToken) {
    const QList<FailureCase> cases{
        {"host with a path", QStringLiteral("mastodon.example/evil"), false, {}, "host"},
        {"wrong code", {}, true, QStringLiteral("not-the-code"), "invalid_grant"},
        {"no code", {}, true, QStringLiteral("  "), "no authorization code"},
        {"code before the application", {}, false, QStringLiteral("abc"), "no application"},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        MastodonStandin instance;
        ServiceEndpoint endpoint = instance.account().endpoint;
        if (!c.host.isEmpty())
            endpoint.host = c.host;
        MastodonAuthorization authorization(endpoint);
        AuthStep step;
        if (c.started) {
            step = authorization.start();
            ASSERT_TRUE(step.ok);
            step = authorization.finish(c.code);
        } else {
            // Without a start the code picks the call: the bad host has none and fails in start(),
            // while "abc" goes to finish() before any application was registered.
            step = c.code.isEmpty() ? authorization.start() : authorization.finish(c.code);
        }
        EXPECT_FALSE(step.ok);
        EXPECT_TRUE(step.error.contains(c.errorPart)) << step.error.toStdString();
        EXPECT_TRUE(authorization.accessToken().isEmpty());
        // The account's name is asked for only once a token has been granted, so no such request
        // may appear in any of these cases.
        EXPECT_TRUE(
            instance.requests(QStringLiteral("/api/v1/accounts/verify_credentials")).isEmpty());
    }
}

// What the instance gives that the settings keep (the application's
// client_id and secret, the token, the account's name) is checked first: a
// line break, a NUL, a megabyte or nothing at all is refused with one short
// line, and nothing is kept.
TEST(MastodonAuthorization, RefusesWhatCannotBeKept) {
    // The call that receives the bad answer. For Finish, start() runs undisturbed first.
    enum Step { Start, Finish };
    struct Case {
        Step step;
        QStringList faults;
        const char *why;
    };
    // Each fault is used up by one request. For Finish the first request fetches the token and the
    // second the account's name, so "pass" lets the token through and the fault lands on the
    // username. The messages give the limits: 256 characters for the client id, 8192 for the
    // secret and the token, 64 for the username.
    const Case cases[] = {
        {Start,
         {"hostile:value-newline"},
         "client_id in the server's answer cannot be kept (it holds a control character)"},
        {Start,
         {"hostile:value-nul"},
         "client_id in the server's answer cannot be kept (it holds a control character)"},
        {Start,
         {"hostile:value-huge"},
         "client_id in the server's answer cannot be kept (it is longer than 256 characters)"},
        {Start, {"hostile:value-missing"}, "the answer holds no client_id"},
        {Start,
         {"hostile:token-huge"},
         "client_secret in the server's answer cannot be kept (it is longer than 8192 "
         "characters)"},
        {Finish,
         {"hostile:token-huge"},
         "access_token in the server's answer cannot be kept (it is longer than 8192 "
         "characters)"},
        {Finish,
         {"hostile:value-newline"},
         "access_token in the server's answer cannot be kept (it holds a control character)"},
        {Finish,
         {"pass", "hostile:value-newline"},
         "username in the server's answer cannot be kept (it holds a control character)"},
        {Finish,
         {"pass", "hostile:value-huge"},
         "username in the server's answer cannot be kept (it is longer than 64 characters)"},
    };
    // One instance serves all the cases, so a fault left over from one would spoil the next; the
    // last check in the loop rules that out.
    MastodonStandin instance;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        MastodonAuthorization authorization(instance.account().endpoint);
        AuthStep step;
        if (c.step == Start) {
            instance.standin().queueFaults(c.faults);
            step = authorization.start();
            // Holds also when only the client secret was bad: the good client id that came with it
            // is not kept either, so no half of a pair remains.
            EXPECT_TRUE(authorization.clientId().isEmpty());
        } else {
            const AuthStep started = authorization.start();
            ASSERT_TRUE(started.ok) << started.error.toStdString();
            const QString code = CodeFromAuthorizePage(instance.standin(), started.value);
            // Queued only after start() and the page are done, so the first fault meets the first
            // request that finish() sends.
            instance.standin().queueFaults(c.faults);
            step = authorization.finish(code);
        }
        EXPECT_FALSE(step.ok);
        EXPECT_EQ(step.error, QString::fromUtf8(c.why));
        // In the username cases a good token has already arrived by the time the answer is
        // refused, and it must be dropped all the same.
        EXPECT_TRUE(authorization.accessToken().isEmpty());
        EXPECT_EQ(instance.standin().pendingFaults(), QStringList{});
    }
}

} // namespace
