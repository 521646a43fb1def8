#include "http/serviceendpoint.h"

#include "support/apistandin.h"

#include <gtest/gtest.h>

namespace {

// The host setting names a host and a port and nothing else: a setting that
// smuggles in a path, a user or another scheme must not steer a token there.
TEST(ServiceEndpoint, TheHostSettingTakesAHostAndAPortOnly) {
    struct Case {
        const char *host;
        const char *url; // empty: refused
    };
    for (const Case &c : {
             Case{"mastodon.example", "https://mastodon.example/"},
             Case{" misskey.example/ ", "https://misskey.example/"},
             Case{"127.0.0.1:8443", "https://127.0.0.1:8443/"},
             Case{"[::1]:443", "https://[::1]:443/"},
             Case{"", ""},
             Case{"https://mastodon.example", ""},
             Case{"mastodon.example/api", ""},
             Case{"user@mastodon.example", ""},
             Case{"mastodon.example?x=1", ""},
             Case{"mastodon.example:99999", ""},
             Case{"mastodon.example:0", ""},
             Case{"-bad.example", ""},
             Case{"two words", ""},
         }) {
        const std::optional<QUrl> url = ServiceBaseUrl(QString::fromUtf8(c.host));
        if (*c.url == '\0')
            EXPECT_FALSE(url) << c.host;
        else
            EXPECT_EQ(url.value_or(QUrl()).toString(), QString::fromUtf8(c.url)) << c.host;
    }
    ServiceEndpoint endpoint;
    endpoint.host = QStringLiteral("host.example:8443");
    EXPECT_EQ(endpoint.url(QStringLiteral("/api/v1/statuses")).toString(),
              QStringLiteral("https://host.example:8443/api/v1/statuses"));
    endpoint.host = QStringLiteral("host.example/evil");
    EXPECT_TRUE(endpoint.url(QStringLiteral("/api/v1/statuses")).isEmpty());
}

TEST(ServiceEndpoint, TheWaitAServiceAsksForComesFromRetryAfterOrTheResetTime) {
    const QDateTime now =
        QDateTime::fromString(QStringLiteral("2026-12-16T01:00:00Z"), Qt::ISODate);
    struct Case {
        HeaderList headers;
        qint64 waitMs;
    };
    for (const Case &c : {
             Case{{}, 0},
             Case{{{"Retry-After", "30"}}, 30000},
             Case{{{"retry-after", " 0 "}}, 0},
             Case{{{"Retry-After", "Wed, 16 Dec 2026 01:00:45 GMT"}}, 45000},
             Case{{{"Retry-After", "Wed, 16 Dec 2026 00:59:00 GMT"}}, 0},
             Case{{{"x-ratelimit-reset", QByteArray::number(now.toSecsSinceEpoch() + 90)}}, 90000},
             Case{{{"X-RateLimit-Reset", "2026-12-16T01:05:00.000Z"}}, 300000},
             Case{{{"ratelimit-reset", QByteArray::number(now.toSecsSinceEpoch() + 300)}}, 300000},
             Case{{{"Retry-After", "soon"}}, 0},
         }) {
        HttpResult result;
        result.headers = c.headers;
        EXPECT_EQ(RetryAfterMs(result, now), c.waitMs)
            << (c.headers.isEmpty() ? QByteArray() : c.headers.first().second).constData();
    }
}

class IdempotentRequest : public ::testing::Test {
protected:
    HttpResult send(qint64 msUntilStale) {
        HttpRequest request;
        request.method = "GET";
        request.url =
            QUrl(QStringLiteral("https://%1/1.1/help/configuration.json").arg(standin.host()));
        HttpSettings settings;
        settings.caFile = standin.caFile();
        settings.timeoutMs = 5000;
        return SendIdempotentRequest(request, settings, nullptr, msUntilStale);
    }

    ApiStandin standin;
};

// A server failure or a lost connection is tried again, at most twice; a
// refusal is not, and neither is anything once the report is too old.
TEST_F(IdempotentRequest, ServerFailuresAndDropsAreTriedAgainAtMostTwice) {
    struct Case {
        QStringList faults;
        qint64 msUntilStale;
        int requests;
        int status;
    };
    for (const Case &c : {
             Case{{QStringLiteral("status:503"), QStringLiteral("drop")}, -1, 3, 401},
             Case{{QStringLiteral("status:500"), QStringLiteral("status:502"),
                   QStringLiteral("status:503")},
                  -1,
                  3,
                  503},
             Case{{QStringLiteral("status:403")}, -1, 1, 403},
             Case{{QStringLiteral("status:429")}, -1, 1, 429},
             Case{{QStringLiteral("status:503")}, 100, 1, 503},
         }) {
        const qsizetype before = standin.requests().size();
        standin.clearFaults();
        standin.queueFaults(c.faults);
        const HttpResult result = send(c.msUntilStale);
        EXPECT_EQ(standin.requests().size() - before, c.requests)
            << c.faults.join(',').toStdString();
        // The stand-in answers an unsigned request with 401 once the faults are spent.
        EXPECT_EQ(result.status, c.status) << c.faults.join(',').toStdString();
    }
}

} // namespace
