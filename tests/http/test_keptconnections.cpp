#include "http/httpconnections.h"
#include "http/httpexchange.h"
#include "support/apistandin.h"

#include <QEventLoop>
#include <QJsonObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Requests to paths the stand-in does not know: each is recorded and
// answered (404, with a length), so the connection stays open after it.
class KeptConnectionsTest : public ::testing::Test {
protected:
    explicit KeptConnectionsTest(double idleSeconds = 75) : standin(options(idleSeconds)) {
        settings.caFile = standin.caFile();
        settings.timeoutMs = 10000;
    }
    static ApiStandin::Options options(double idleSeconds) {
        ApiStandin::Options options;
        options.idleSeconds = idleSeconds;
        return options;
    }

    HttpResult post(const QString &path, const HttpSettings &with) {
        HttpRequest request;
        request.method = "POST";
        request.url = QUrl(QStringLiteral("https://") + standin.host() + path);
        request.headers = {{"Content-Type", "application/json"}};
        request.body = "{}";
        return SendHttpRequest(request, with, nullptr);
    }
    HttpResult post(const QString &path) { return post(path, settings); }

    // The records of the requests to path, in order.
    QList<QJsonObject> recordsOf(const QString &path) const {
        QList<QJsonObject> found;
        for (const QJsonObject &record : standin.requests()) {
            if (record.value(QStringLiteral("path")).toString() == path)
                found << record;
        }
        return found;
    }
    int count(const char *name) {
        return standin.connectionCounts().value(QLatin1String(name)).toInt();
    }
    // Runs the event loop (where kept connections are opened again) until
    // holds() or a generous cap; never a measure of time.
    static bool spinUntil(const std::function<bool()> &holds) {
        for (int i = 0; i < 600 && !holds(); ++i) {
            QEventLoop loop;
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return holds();
    }

    ApiStandin standin;
    HttpSettings settings;
};

// Opened ahead, the connection carries every request after it, a post and
// the next; without kept connections each request opens one of its own.
TEST_F(KeptConnectionsTest, RequestsReuseTheConnectionOpenedAhead) {
    HttpSettings once = settings;
    EXPECT_EQ(post(QStringLiteral("/once/1"), once).status, 404);
    EXPECT_EQ(post(QStringLiteral("/once/2"), once).status, 404);
    ASSERT_EQ(count("connections"), 2);

    settings.connections = std::make_shared<HttpConnections>(standin.caFile());
    settings.connections->warm(QUrl(QStringLiteral("https://") + standin.host() + '/'));
    ASSERT_TRUE(spinUntil([&] { return count("handshakes") == 3; }));
    for (const QString &path :
         {QStringLiteral("/kept/1"), QStringLiteral("/kept/2"), QStringLiteral("/kept/3")}) {
        SCOPED_TRACE(path.toStdString());
        const HttpResult result = post(path);
        EXPECT_EQ(result.status, 404);
        EXPECT_EQ(result.error, QStringLiteral("HTTP/1.1 404 Not Found"));
        ASSERT_EQ(recordsOf(path).size(), 1);
        EXPECT_EQ(recordsOf(path)[0].value(QStringLiteral("connection")).toInt(), 3);
    }
    EXPECT_EQ(count("connections"), 3);
    EXPECT_EQ(count("handshakes"), 3);
    EXPECT_EQ(settings.connections->resent(), 0);
}

// The stand-in resets the idle connection; the client, which has not looked
// at its socket since, finds it dead at the write. Nothing of the request
// left, so it goes once more over a fresh connection and arrives once.
TEST_F(KeptConnectionsTest, AConnectionFoundDeadAtTheWriteIsRetriedOnceOnAFreshOne) {
    settings.connections = std::make_shared<HttpConnections>(standin.caFile());
    EXPECT_EQ(post(QStringLiteral("/before")).status, 404);
    ASSERT_EQ(standin.resetIdleConnections(), 1);

    const HttpResult result = post(QStringLiteral("/after-reset"));
    EXPECT_EQ(result.status, 404) << result.error.toStdString();
    const QList<QJsonObject> records = recordsOf(QStringLiteral("/after-reset"));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].value(QStringLiteral("connection")).toInt(), 2);
    EXPECT_EQ(settings.connections->resent(), 1);
}

// A reset after the server read the request: the request left, so the
// exchange never sends it again; the failure is told.
TEST_F(KeptConnectionsTest, ARequestThatLeftIsNeverSentAgain) {
    settings.connections = std::make_shared<HttpConnections>(standin.caFile());
    EXPECT_EQ(post(QStringLiteral("/before")).status, 404);
    standin.queueFaults({QStringLiteral("reset")});

    const HttpResult result = post(QStringLiteral("/reset-after-reading"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.error, QStringLiteral("Connection closed before the answer arrived."));
    EXPECT_EQ(recordsOf(QStringLiteral("/reset-after-reading")).size(), 1);
    EXPECT_EQ(settings.connections->resent(), 0);

    EXPECT_EQ(post(QStringLiteral("/next")).status, 404);
    EXPECT_EQ(recordsOf(QStringLiteral("/next")).size(), 1);
}

class IdleClosingServerTest : public KeptConnectionsTest {
protected:
    IdleClosingServerTest() : KeptConnectionsTest(1) {}
};

// The server closes the idle connection after a second; a new one is open
// before the next request, which finds it ready and resumes the TLS session.
TEST_F(IdleClosingServerTest, AConnectionTheServerClosesIsOpenedAgainBeforeTheNextRequest) {
    settings.connections = std::make_shared<HttpConnections>(standin.caFile());
    EXPECT_EQ(post(QStringLiteral("/first")).status, 404);
    ASSERT_TRUE(spinUntil([&] { return count("handshakes") >= 2; }));
    const int openBefore = count("connections");

    EXPECT_EQ(post(QStringLiteral("/second")).status, 404);
    const QList<QJsonObject> records = recordsOf(QStringLiteral("/second"));
    ASSERT_EQ(records.size(), 1);
    EXPECT_LE(records[0].value(QStringLiteral("connection")).toInt(), openBefore)
        << "the request found the connection opened again, not one of its own";
    EXPECT_GE(count("resumed"), 1);
    EXPECT_EQ(settings.connections->resent(), 0);
}

} // namespace
