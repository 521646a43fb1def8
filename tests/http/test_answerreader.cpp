#include "http/answerreader.h"

#include <gtest/gtest.h>

namespace {

constexpr qint64 Max = 100;

struct Read {
    bool complete;
    bool keepAlive;
    int status;
    QByteArray body;
    QString error; // empty: none
};

// Feeds the answer in pieces of `step` bytes, then tells the close when asked.
Read readAnswer(const QByteArray &answer, qsizetype step, bool close) {
    HttpAnswerReader reader(Max);
    for (qsizetype i = 0; i < answer.size(); i += step) {
        if (!reader.feed(answer.mid(i, step)))
            break;
    }
    if (close)
        reader.closed();
    return {reader.complete(), reader.keepAlive(), reader.status(), reader.body(), reader.error()};
}

// Every framing, read whole and a byte at a time: how it ends, whether the
// connection may carry another request, and what fails.
TEST(HttpAnswerReader, ReadsEveryFramingAndRefusesWhatCannotBeRead) {
    const QString tooLarge = QStringLiteral("The answer is larger than 100 bytes.");
    const QString malformedHead = QStringLiteral("The answer's head is malformed.");
    const QString badChunks = QStringLiteral("The answer's chunks are malformed.");
    const QString notHttp = QStringLiteral("The answer is not HTTP/1.1.");
    const QString badLength = QStringLiteral("The answer's Content-Length is malformed.");
    const QByteArray big(Max + 1, 'x');
    struct Case {
        const char *name;
        QByteArray answer;
        bool close; // the server closes after sending it
        Read expected;
    } cases[] = {
        {"length",
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
         false,
         {true, true, 200, "hello", {}}},
        {"length 0",
         "HTTP/1.1 201 Created\r\ncontent-length: 0\r\n\r\n",
         false,
         {true, true, 201, "", {}}},
        {"error status keeps its body",
         "HTTP/1.1 401 Unauthorized\r\nContent-Length: 2\r\n\r\n{}",
         false,
         {true, true, 401, "{}", {}}},
        {"connection close",
         "HTTP/1.1 200 OK\r\nConnection: keep-alive, Close\r\nContent-Length: 1\r\n\r\nx",
         false,
         {true, false, 200, "x", {}}},
        {"HTTP/1.0 is not kept",
         "HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\nx",
         false,
         {true, false, 200, "x", {}}},
        {"chunked with extension and trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: "
         "chunked\r\n\r\n3;x=y\r\nabc\r\nA\r\n0123456789\r\n0\r\nT: v\r\n\r\n",
         false,
         {true, true, 200, "abc0123456789", {}}},
        {"chunks win over a length and end the connection",
         "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: "
         "chunked\r\n\r\n1\r\nz\r\n0\r\n\r\n",
         false,
         {true, false, 200, "z", {}}},
        {"until close",
         "HTTP/1.1 200 OK\r\n\r\nall of it",
         true,
         {true, false, 200, "all of it", {}}},
        {"until close, not closed yet",
         "HTTP/1.1 200 OK\r\n\r\nsome",
         false,
         {false, false, 200, "some", {}}},
        {"interim answers are passed over",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: x\r\n\r\nHTTP/1.1 204 No "
         "Content\r\nContent-Length: 7\r\n\r\n",
         false,
         {true, true, 204, "", {}}},
        {"no reason phrase",
         "HTTP/1.1 503\r\nContent-Length: 0\r\n\r\n",
         false,
         {true, true, 503, "", {}}},
        {"bytes after the answer end the connection",
         "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nxHTTP/1.1 200 OK\r\n",
         false,
         {true, false, 200, "x", {}}},
        {"closed before the body is whole",
         "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc",
         true,
         {false, false, 200, "abc", {}}},
        {"announced too large",
         "HTTP/1.1 200 OK\r\nContent-Length: 101\r\n\r\n",
         false,
         {false, false, 200, "", tooLarge}},
        {"too large until close",
         "HTTP/1.1 200 OK\r\n\r\n" + big,
         true,
         {false, false, 200, "", tooLarge}},
        {"too large in chunks",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n60\r\n" + QByteArray(0x60, 'y') +
             "\r\n10\r\n",
         false,
         {false, false, 200, "", tooLarge}},
        {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n\r\n", false, {false, false, 0, "", notHttp}},
        {"status out of range", "HTTP/1.1 999 Nine\r\n\r\n", false, {false, false, 0, "", notHttp}},
        {"status line cut short", "KC: 5\r\n\r\n", false, {false, false, 0, "", notHttp}},
        {"status code cut short", "HTTP/1.1 20\r\n\r\n", false, {false, false, 0, "", notHttp}},
        {"header without a colon",
         "HTTP/1.1 200 OK\r\nbroken\r\n\r\n",
         false,
         {false, false, 200, "", malformedHead}},
        {"folded header",
         "HTTP/1.1 200 OK\r\nA: b\r\n c\r\n\r\n",
         false,
         {false, false, 200, "", malformedHead}},
        {"bare line feed",
         "HTTP/1.1 200 OK\nA: b\r\n\r\n",
         false,
         {false, false, 0, "", malformedHead}},
        {"negative length",
         "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n",
         false,
         {false, false, 200, "", badLength}},
        {"two lengths",
         "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab",
         false,
         {false, false, 200, "", badLength}},
        {"bad chunk size",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
         false,
         {false, false, 200, "", badChunks}},
        {"huge chunk size",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffff\r\n",
         false,
         {false, false, 200, "", badChunks}},
        {"chunk without its line end",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n",
         false,
         {false, false, 200, "", badChunks}},
        {"switching protocols",
         "HTTP/1.1 101 Switching Protocols\r\n\r\n",
         false,
         {false, false, 101, "", QStringLiteral("The server switched protocols unasked.")}},
    };
    for (const Case &c : cases) {
        for (const qsizetype step : {c.answer.size() + 1, qsizetype(1)}) {
            SCOPED_TRACE(std::string(c.name) + (step == 1 ? " (byte by byte)" : " (whole)"));
            const Read read = readAnswer(c.answer, step, c.close);
            EXPECT_EQ(read.complete, c.expected.complete);
            EXPECT_EQ(read.keepAlive, c.expected.keepAlive);
            EXPECT_EQ(read.status, c.expected.status);
            EXPECT_EQ(read.error, c.expected.error);
            if (c.expected.error.isEmpty()) {
                EXPECT_EQ(read.body, c.expected.body);
            }
        }
    }
}

// A head that never ends is refused once it passes the cap, not buffered
// for ever; so is a trailer.
TEST(HttpAnswerReader, AHeadOrTrailerBeyondTheCapIsRefused) {
    const QString tooLong = QStringLiteral("The answer's head is longer than 65536 bytes.");
    const QByteArray filler = "X-Pad: " + QByteArray(1000, 'p') + "\r\n";
    HttpAnswerReader head(Max);
    EXPECT_TRUE(head.feed("HTTP/1.1 200 OK\r\n"));
    while (head.feed(filler)) {
    }
    EXPECT_EQ(head.error(), tooLong);

    HttpAnswerReader trailer(Max);
    EXPECT_TRUE(trailer.feed("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n"));
    while (trailer.feed(filler)) {
    }
    EXPECT_EQ(trailer.error(), tooLong);
    EXPECT_FALSE(trailer.complete());
}

TEST(HttpAnswerReader, KeepsTheHeadersInTheirOrder) {
    HttpAnswerReader reader(Max);
    EXPECT_TRUE(reader.feed("HTTP/1.1 429 Too Many Requests\r\nRetry-After:  30 \r\n"
                            "x-rate-limit-reset: 1700000000\r\nContent-Length: 0\r\n\r\n"));
    EXPECT_TRUE(reader.complete());
    EXPECT_EQ(reader.reason(), "Too Many Requests");
    const HeaderList expected = {
        {"Retry-After", "30"}, {"x-rate-limit-reset", "1700000000"}, {"Content-Length", "0"}};
    EXPECT_EQ(reader.headers(), expected);
    EXPECT_EQ(reader.header("retry-after"), "30");
}

} // namespace
