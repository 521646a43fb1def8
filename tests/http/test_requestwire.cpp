#include "http/reopenbackoff.h"
#include "http/requestwire.h"

#include <gtest/gtest.h>

namespace {

// The request leaves as one piece: the request line as Qt sent it (path
// normalized, query kept encoded), Host with the port unless it is 443, the
// headers in their order, the length of a POST even when it is empty.
TEST(RequestBytes, WritesTheHeadAndTheBodyInOnePiece) {
    struct Case {
        const char *method;
        const char *url;
        HeaderList headers;
        QByteArray body;
        QByteArray expected;
    } cases[] = {
        {"POST",
         "https://api.example:8443/1.1/statuses/update.json?a=%E3%81%82&b=1",
         {{"User-Agent", "Zentrel"}, {"Authorization", "OAuth x"}},
         "status=hi",
         "POST /1.1/statuses/update.json?a=%E3%81%82&b=1 HTTP/1.1\r\nHost: api.example:8443\r\n"
         "User-Agent: Zentrel\r\nAuthorization: OAuth x\r\nContent-Length: 9\r\n\r\nstatus=hi"},
        {"GET",
         "https://mastodon.example",
         {},
         "",
         "GET / HTTP/1.1\r\nHost: mastodon.example\r\n\r\n"},
        {"POST",
         "https://[::1]:443/a/../b#frag",
         {},
         "",
         "POST /b HTTP/1.1\r\nHost: [::1]\r\nContent-Length: 0\r\n\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        HttpRequest request;
        request.method = c.method;
        request.url = QUrl(QString::fromLatin1(c.url));
        request.headers = c.headers;
        request.body = c.body;
        EXPECT_EQ(RequestBytes(request), c.expected);
    }
}

// A connection that served a while is opened again at once; a host that
// keeps failing waits 1 s, 2 s, 4 s ... up to 5 minutes; an answer resets it.
TEST(ReopenBackOff, WaitsLongerForAHostThatKeepsFailing) {
    ReopenBackOff backOff;
    EXPECT_EQ(backOff.afterClose(75000), 0);
    EXPECT_EQ(backOff.afterClose(-1), 1000);
    EXPECT_EQ(backOff.afterClose(200), 2000);
    EXPECT_EQ(backOff.afterFailure(), 4000);
    for (int i = 0; i < 20; ++i)
        backOff.afterFailure();
    EXPECT_EQ(backOff.afterClose(10), ReopenBackOff::MaxWaitMs);
    backOff.reset();
    EXPECT_EQ(backOff.afterFailure(), 1000);
    EXPECT_EQ(backOff.afterClose(ReopenBackOff::HealthyLifeMs), 0);
    EXPECT_EQ(backOff.afterClose(-1), 1000);
}

} // namespace
