// Connecting an account with a handle and an app password.
#include "bluesky/blueskyauthorization.h"
#include "bluesky/blueskytokentimes.h"

#include "blueskystandin.h"
#include "support/cleanline.h"

#include <gtest/gtest.h>

namespace {

TEST(BlueskyAuthorization, LogsInWithTheHandleAndAppPassword) {
    ApiStandin standin(blueskyOptions());
    struct Case {
        QString handle, password;
        bool ok;
        QString shown; // value or a part of the error
    };
    const Case cases[] = {
        {StandinHandle, StandinAppPassword, true, QStringLiteral("@zentrel.standin.test")},
        {QStringLiteral(" @zentrel.standin.test "), StandinAppPassword, true,
         QStringLiteral("@zentrel.standin.test")},
        {StandinDid, StandinAppPassword, true, QStringLiteral("@zentrel.standin.test")},
        {StandinHandle, QStringLiteral("wrong"), false,
         QStringLiteral("AuthenticationRequired: Invalid identifier or password")},
        {QString(), StandinAppPassword, false, QStringLiteral("empty")},
    };
    for (const Case &c : cases) {
        BlueskyAuthorization authorization(endpointOf(standin));
        const AuthStep step = authorization.login(c.handle, c.password);
        EXPECT_EQ(step.ok, c.ok) << c.handle.toStdString();
        EXPECT_TRUE((c.ok ? step.value : step.error).contains(c.shown))
            << (step.value + step.error).toStdString();
        const BlueskySession session = authorization.session();
        EXPECT_EQ(session.did, c.ok ? StandinDid : QString());
        EXPECT_EQ(session.accessJwt.isEmpty(), !c.ok);
        EXPECT_EQ(session.refreshJwt.isEmpty(), !c.ok);
    }
    const QList<QJsonObject> logins =
        callsOf(standin, QStringLiteral("com.atproto.server.createSession"));
    ASSERT_EQ(logins.size(), 4); // the empty handle never left
    EXPECT_EQ(logins[1][QStringLiteral("identifier")].toString(), StandinHandle);
}

TEST(BlueskyAuthorization, ReportsAHostThatIsNoHostAndAServerThatIsDown) {
    ApiStandin standin(blueskyOptions());
    standin.queueFaults({QStringLiteral("status:503"), QStringLiteral("status:429")});
    ServiceEndpoint endpoint = endpointOf(standin);
    BlueskyAuthorization down(endpoint);
    EXPECT_TRUE(
        down.login(StandinHandle, StandinAppPassword).error.contains(QStringLiteral("503")));
    EXPECT_TRUE(
        down.login(StandinHandle, StandinAppPassword).error.contains(QStringLiteral("429")));
    endpoint.host = QStringLiteral("https://evil.example/path");
    BlueskyAuthorization wrongHost(endpoint);
    const AuthStep step = wrongHost.login(StandinHandle, StandinAppPassword);
    EXPECT_FALSE(step.ok);
    EXPECT_TRUE(step.error.contains(QStringLiteral("host"))) << step.error.toStdString();
    EXPECT_EQ(callsOf(standin, QStringLiteral("com.atproto.server.createSession")).size(), 2);
}

// A session is kept only when what the PDS gives is valid: a DID with a line
// break (which would add lines to the settings file), a NUL or a megabyte, an
// answer without a DID or with a token of 800 kB are refused with one short
// line that quotes none of the answer's tokens.
TEST(BlueskyAuthorization, RefusesASessionThatCannotBeKept) {
    ApiStandin standin(blueskyOptions());
    struct Case {
        const char *fault;
        const char *why;
    };
    const Case cases[] = {
        {"hostile:value-newline", "did in the server's answer cannot be kept (it is not a DID)"},
        {"hostile:value-nul", "did in the server's answer cannot be kept (it is not a DID)"},
        {"hostile:value-huge",
         "did in the server's answer cannot be kept (it is longer than 2048 characters)"},
        {"hostile:value-missing", "did in the server's answer cannot be kept (it is empty)"},
        {"hostile:token-huge",
         "accessJwt in the server's answer cannot be kept (it is longer than 8192 characters)"},
    };
    for (const Case &c : cases) {
        standin.queueFaults({QString::fromLatin1(c.fault)});
        BlueskyAuthorization authorization(endpointOf(standin));
        const AuthStep step = authorization.login(StandinHandle, StandinAppPassword);
        EXPECT_FALSE(step.ok) << c.fault;
        EXPECT_EQ(step.error, QString::fromUtf8(c.why)) << c.fault;
        EXPECT_EQ(authorization.session(), BlueskySession()) << c.fault;
    }
    // The stand-in's tokens are JWTs, as a PDS gives them; none reached a message.
    BlueskyAuthorization fine(endpointOf(standin));
    ASSERT_TRUE(fine.login(StandinHandle, StandinAppPassword).ok);
    EXPECT_TRUE(ReadBlueskyTokenTimes(fine.session().accessJwt).has_value());
}

// What a PDS says goes into the step's error as one short clean line, the
// password the login sent masked where the PDS echoes it.
TEST(BlueskyAuthorization, APdsMessageIsOneShortLineWithoutTheCredentials) {
    ApiStandin standin(blueskyOptions());
    for (const char *fault :
         {"hostile:huge-message", "hostile:control-message", "hostile:echo-credentials"}) {
        standin.queueFaults({QString::fromLatin1(fault)});
        BlueskyAuthorization authorization(endpointOf(standin));
        const AuthStep step = authorization.login(StandinHandle, StandinAppPassword);
        EXPECT_FALSE(step.ok) << fault;
        EXPECT_TRUE(IsOneCleanLine(step.error)) << step.error.toStdString();
        EXPECT_LE(step.error.size(), MaxShownServerText) << fault;
        EXPECT_FALSE(step.error.contains(StandinAppPassword)) << step.error.toStdString();
        EXPECT_TRUE(step.error.startsWith(QStringLiteral("HTTP/1.1 40")))
            << step.error.toStdString();
    }
}

} // namespace
