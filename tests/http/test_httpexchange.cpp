#include "http/httpexchange.h"

#include <gtest/gtest.h>

namespace {

// The deadline of a whole exchange: the time-out, plus the body's upload at
// the floor rate, so that a picture on a slow line still goes out while a
// server that drips its answer is given up.
TEST(HttpExchange, TheDeadlineIsTheTimeOutPlusTheUploadAtTheFloorRate) {
    const HttpSettings settings;
    EXPECT_EQ(settings.timeoutMs, 20000);
    EXPECT_EQ(settings.maxAnswerBytes, 4 * 1024 * 1024);
    struct Case {
        qint64 bodyBytes;
        qint64 deadlineMs;
    };
    for (const Case &c :
         {Case{0, 20000}, Case{300, 20003}, Case{100000, 21000}, Case{5 * 1024 * 1024, 72428}}) {
        EXPECT_EQ(HttpDeadlineMs(settings, c.bodyBytes), c.deadlineMs) << c.bodyBytes;
    }
    HttpSettings slow;
    slow.uploadFloorBytesPerSecond = 0; // taken as 1 byte a second, never a division by zero
    EXPECT_EQ(HttpDeadlineMs(slow, 2), 22000);
}

// A NUL in a header would go out as it stands; the request is refused unsent.
TEST(HttpExchange, AHeaderWithANulIsRefusedUnsent) {
    HttpRequest request;
    request.method = "GET";
    request.url = QUrl(QStringLiteral("https://127.0.0.1:1/never"));
    request.headers = {{"User-Agent", QByteArray("agent\0x", 7)}};
    const HttpResult result = SendHttpRequest(request, {}, nullptr);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error,
              QStringLiteral("The header User-Agent holds a NUL character; nothing was sent."));
}

// The request goes out as the bytes stand: a line break in a header would
// end it and start another of the sender's choosing, and an address that
// is not https would go out unencrypted. Both are refused unsent.
TEST(HttpExchange, ALineBreakInAHeaderOrAnotherSchemeIsRefusedUnsent) {
    struct Case {
        const char *url;
        HeaderList headers;
        const char *error;
    } cases[] = {
        {"https://127.0.0.1:1/never",
         {{"User-Agent", "agent\r\nX-Forged: 1"}},
         "The header User-Agent holds a line break; nothing was sent."},
        {"https://127.0.0.1:1/never",
         {{"X-Bad\n", "v"}},
         "The header X-Bad holds a line break; nothing was sent."},
        {"http://127.0.0.1:1/never",
         {},
         "http://127.0.0.1:1/never is not an HTTPS address; nothing was sent."},
    };
    for (const Case &c : cases) {
        HttpRequest request;
        request.method = "GET";
        request.url = QUrl(QString::fromLatin1(c.url));
        request.headers = c.headers;
        EXPECT_EQ(SendHttpRequest(request, {}, nullptr).error, QString::fromLatin1(c.error));
    }
}

} // namespace
