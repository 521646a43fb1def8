// Connecting an account with a handle and an app password.
#include "bluesky/blueskyauthorization.h"

#include "blueskystandin.h"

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

} // namespace
