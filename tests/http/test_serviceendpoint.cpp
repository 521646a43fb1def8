#include "http/serviceendpoint.h"

#include "support/apistandin.h"

#include <QJsonObject>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// Readable failure messages.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

constexpr qint64 MaxRetryAfterMs = 1000000000000000LL * 1000;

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
    const QDateTime year9999 =
        QDateTime::fromString(QStringLiteral("9999-12-31T23:59:59Z"), Qt::ISODate);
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
             // A hostile or broken server's figures, as they are, without overflow.
             Case{{{"Retry-After", "1000000000000"}}, qint64(1000000000000) * 1000},
             Case{{{"Retry-After", "9223372036854775807"}}, MaxRetryAfterMs},
             Case{{{"Retry-After", "Fri, 31 Dec 9999 23:59:59 GMT"}}, now.msecsTo(year9999)},
             Case{{{"ratelimit-reset", "99999999999"}},
                  now.msecsTo(QDateTime::fromSecsSinceEpoch(99999999999))},
             Case{{{"x-ratelimit-reset", "9999-12-31T23:59:59.000Z"}}, now.msecsTo(year9999)},
         }) {
        HttpResult result;
        result.headers = c.headers;
        EXPECT_EQ(RetryAfterMs(result, now), c.waitMs)
            << (c.headers.isEmpty() ? QByteArray() : c.headers.first().second).constData();
    }
}

// Some servers send their ids as numbers; a large one must come through to
// the last digit, or a reply would answer another post.
TEST(ServiceEndpoint, AnIdIsTakenAsAStringOrAsAWholeNumber) {
    const QJsonObject answer = JsonObjectOf(
        R"({"s": "9note0001", "big": 9100000000000000001, "small": 42, "negative": -1,
            "fraction": 1.5, "object": {}, "none": null})");
    struct Case {
        const char *field;
        const char *id;
    };
    for (const Case &c : {Case{"s", "9note0001"}, Case{"big", "9100000000000000001"},
                          Case{"small", "42"}, Case{"negative", ""}, Case{"fraction", ""},
                          Case{"object", ""}, Case{"none", ""}, Case{"missing", ""}}) {
        EXPECT_EQ(JsonIdText(answer.value(QString::fromLatin1(c.field))), QString::fromLatin1(c.id))
            << c.field;
    }
}

class IdempotentRequest : public ::testing::Test {
protected:
    HttpResult send(qint64 msUntilStale, const ExchangeBudget &budget = {}, int timeoutMs = 5000) {
        HttpRequest request;
        request.method = "GET";
        request.url =
            QUrl(QStringLiteral("https://%1/1.1/help/configuration.json").arg(standin.host()));
        HttpSettings settings;
        settings.caFile = standin.caFile();
        settings.timeoutMs = timeoutMs;
        settings.budget = budget;
        return SendIdempotentRequest(request, settings, nullptr, msUntilStale);
    }

    ApiStandin standin{stallFor(30)};

    static ApiStandin::Options stallFor(double seconds) {
        ApiStandin::Options options;
        options.stallSeconds = seconds;
        return options;
    }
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

// The budget of the work an exchange belongs to ends it, whatever the
// server does: no request starts once it is spent, one on the wire is cut
// off when the report grows too old or Zentrel closes, and no retry follows
// a close.
TEST_F(IdempotentRequest, TheBudgetEndsEveryExchangeAndEveryRetry) {
    // Loading the trusted certificates takes long under the sanitizers; not
    // from the budgets below.
    PrepareTlsConfiguration(standin.caFile());
    enum class Close { Never, Before, OnceTheRequestArrived };
    struct Case {
        const char *name;
        QStringList faults;
        qint64 deadlineInMs; // -1: none
        Close close;
        qint64 graceMs; // for an exchange on the wire once closing
        int requests;
        const char *error;
    };
    for (const Case &c : {
             Case{"a stall cut off at the report's deadline",
                  {QStringLiteral("stall")},
                  3000,
                  Close::Never,
                  0,
                  1,
                  "Given up: the report's age limit was reached."},
             Case{"a stall cut off when Zentrel closes",
                  {QStringLiteral("stall")},
                  -1,
                  Close::OnceTheRequestArrived,
                  0,
                  1,
                  "Given up: Zentrel is closing."},
             Case{"an answer on the wire comes, but no retry after the close",
                  {QStringLiteral("status:503"), QStringLiteral("stall")},
                  -1,
                  Close::OnceTheRequestArrived,
                  5000,
                  1,
                  "HTTP/1.1 503 Service Unavailable"},
             Case{"nothing sent once closed",
                  {},
                  -1,
                  Close::Before,
                  0,
                  0,
                  "Given up: Zentrel is closing. Nothing was sent."},
         }) {
        SCOPED_TRACE(c.name);
        standin.clearFaults();
        standin.queueFaults(c.faults);
        const qsizetype before = standin.requests().size();
        StopSwitch stop;
        if (c.close == Close::Before)
            stop.stop(c.graceMs);
        // Zentrel closes on another thread than the one that posts.
        std::thread closing([&] {
            if (c.close != Close::OnceTheRequestArrived)
                return;
            while (standin.requests().size() == before)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            stop.stop(c.graceMs);
        });
        const HttpResult result = send(-1, ExchangeBudget::within(c.deadlineInMs, &stop), 20000);
        closing.join();

        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, QString::fromUtf8(c.error));
        EXPECT_EQ(standin.requests().size() - before, c.requests);
    }
}

} // namespace
