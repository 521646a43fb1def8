/*
 * Checks the WebSocket layer on plain bytes, without a socket: client frames, the reader for
 * server frames, and the opening handshake. Server frames are built by hand here, so the reader is
 * not tested against the code that writes client frames. The bytes are fed in pieces of chosen
 * size, and messages are taken out after each piece, as on a real connection. Broken input must
 * leave the reader failed with a close code, or the handshake refused with a reason.
 */
#include "feed/websocketframe.h"
#include "feed/websockethandshake.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace WebSocketOpcode;

// A server frame as it comes over the wire: unmasked unless asked.
QByteArray serverFrame(quint8 opcode, const QByteArray &payload, bool fin = true,
                       quint8 extraBits = 0) {
    // The first byte holds the end-of-message bit 0x80, three reserved bits and the opcode in the
    // low four. An extraBits of 0x40 sets a reserved bit.
    QByteArray frame(1, char((fin ? 0x80 : 0) | extraBits | opcode));
    // Lengths below 126 fit in the second byte. There, 126 announces a 16-bit length and 127 a
    // 64-bit one, both big-endian: 300 bytes give 7e 01 2c.
    if (payload.size() < 126) {
        frame.append(char(payload.size()));
    } else if (payload.size() <= 0xFFFF) {
        frame.append(char(126));
        QByteArray length(2, '\0');
        qToBigEndian(quint16(payload.size()), length.data());
        frame.append(length);
    } else {
        frame.append(char(127));
        QByteArray length(8, '\0');
        qToBigEndian(quint64(payload.size()), length.data());
        frame.append(length);
    }
    return frame + payload;
}

// Everything the reader makes of the bytes, fed in pieces of chunk bytes.
std::vector<WebSocketMessage> readAll(WebSocketReader &reader, const QByteArray &bytes,
                                      qsizetype chunk) {
    std::vector<WebSocketMessage> messages;
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        reader.append(bytes.mid(at, chunk));
        // One piece can complete several messages, so the reader is emptied before the next piece
        // is added.
        while (std::optional<WebSocketMessage> message = reader.next())
            messages.push_back(*message);
    }
    return messages;
}

TEST(WebSocketFrame, ClientFramesAreMaskedWithTheLengthInItsShortestForm) {
    // A fixed mask makes the frame predictable, so it can be compared byte by byte.
    const WebSocketMask mask{0x37, 0xfa, 0x21, 0x3d};
    // The example of RFC 6455 5.7: a masked "Hello".
    EXPECT_EQ(WebSocketClientFrame(Text, "Hello", mask).toHex(), "818537fa213d7f9f4d5158");
    struct Case {
        qsizetype size;
        QByteArray header; // the two bytes and the extended length
    };
    // Sizes on both sides of each change of length form. The second byte has the mask bit 0x80
    // added: 125 gives fd, 126 gives fe, and 65536 needs the 64-bit form with ff.
    const Case cases[] = {
        {0, QByteArray::fromHex("8980")},
        {125, QByteArray::fromHex("89fd")},
        {126, QByteArray::fromHex("82fe007e")},
        {65535, QByteArray::fromHex("82feffff")},
        {65536, QByteArray::fromHex("82ff0000000000010000")},
    };
    for (const Case &c : cases) {
        // The small sizes go out as a ping, whose first byte is 89, and the larger ones as binary,
        // 82, since a control frame cannot hold them.
        const quint8 opcode = c.size <= 125 ? Ping : Binary;
        const QByteArray payload(c.size, 'a');
        const QByteArray frame = WebSocketClientFrame(opcode, payload, mask);
        // The 4 is the mask key, which stands between header and payload. The test must stop if
        // the size is wrong, because the parts are then cut out by position.
        ASSERT_EQ(frame.size(), c.header.size() + 4 + c.size) << c.size;
        EXPECT_EQ(frame.left(c.header.size()).toHex(), c.header.toHex()) << c.size;
        // Unmasked again, the payload is what was given.
        QByteArray unmasked = frame.mid(c.header.size() + 4);
        for (qsizetype i = 0; i < unmasked.size(); ++i)
            unmasked[i] = char(quint8(unmasked[i]) ^ mask[size_t(i % 4)]);
        EXPECT_EQ(unmasked, payload) << c.size;
    }
    // A control frame never carries more than 125 bytes.
    EXPECT_EQ(WebSocketClientFrame(Pong, QByteArray(300, 'p'), mask).size(), 2 + 4 + 125);
}

TEST(WebSocketFrame, MessagesAreReadWholeHoweverTheInputIsCut) {
    const QByteArray japanese = QStringLiteral("{\"id\":\"震度速報\"}").toUtf8();
    const QByteArray big(70000, 'b');
    // Fragments cut in the middle of a UTF-8 sequence, with a ping between,
    // a 16-bit and a 64-bit length, a pong, a close with its code.
    const QByteArray stream =
        serverFrame(Text, "hello") + serverFrame(Text, japanese.left(10), false) +
        serverFrame(Ping, "mid") + serverFrame(Continuation, japanese.mid(10, 3), false) +
        serverFrame(Continuation, japanese.mid(13)) + serverFrame(Binary, QByteArray(300, 'x')) +
        serverFrame(Text, big) + serverFrame(Pong, "") +
        serverFrame(Close, WebSocketClosePayload(1001, "going away"));
    // From single bytes, where even headers arrive in parts, to the whole stream in one piece. The
    // result must be the same.
    for (const qsizetype chunk : {qsizetype(1), qsizetype(7), qsizetype(4096), stream.size()}) {
        // The cap has to be above the largest message here, 70000 bytes.
        WebSocketReader reader(100000);
        const std::vector<WebSocketMessage> got = readAll(reader, stream, chunk);
        ASSERT_FALSE(reader.failed()) << chunk << reader.failure().toStdString();
        // Nine frames make seven messages, as three fragments join into one text. The ping sent
        // between them comes out first, at index 1, and the joined text follows at index 2.
        ASSERT_EQ(got.size(), 7u) << chunk;
        EXPECT_EQ(got[0].text, QStringLiteral("hello"));
        EXPECT_EQ(got[1].opcode, Ping);
        EXPECT_EQ(got[1].payload, "mid");
        EXPECT_EQ(got[2].text, QString::fromUtf8(japanese));
        EXPECT_EQ(got[3].opcode, Binary);
        EXPECT_EQ(got[3].payload.size(), 300);
        EXPECT_EQ(got[4].payload, big);
        EXPECT_EQ(got[5].opcode, Pong);
        EXPECT_EQ(got[6].opcode, Close);
        EXPECT_EQ(got[6].closeCode, 1001);
        EXPECT_EQ(got[6].closeReason, QStringLiteral("going away"));
    }
}

TEST(WebSocketFrame, BrokenFramesEndTheReadingWithACloseCode) {
    struct Case {
        const char *name;
        QByteArray bytes;
        quint16 code;
    };
    // A mask of four zero bytes leaves the payload unchanged, so the mask bit is the one thing
    // wrong with this frame.
    QByteArray masked = serverFrame(Text, "abcd");
    masked[1] = char(quint8(masked[1]) | 0x80);
    masked.insert(2, QByteArray(4, '\0'));
    // The length 0x1000000000 is 2 to the power of 36, or 64 GiB.
    QByteArray huge64 = QByteArray::fromHex("817f") + QByteArray::fromHex("0000001000000000");
    // Read as a signed number, this length would be negative and could slip under a check against
    // the cap.
    QByteArray topBit = QByteArray::fromHex("817f") + QByteArray::fromHex("8000000000000001");
    // Each case has one fault and the close code it calls for. In the close reason, 03e9 is the
    // code 1001 and ff can never occur in UTF-8. In c328, c3 asks for a continuation byte and 28
    // is none.
    const Case cases[] = {
        {"masked by the server", masked, WebSocketCloseCode::ProtocolError},
        {"reserved bit", serverFrame(Text, "x", true, 0x40), WebSocketCloseCode::ProtocolError},
        {"reserved data opcode", serverFrame(0x3, "x"), WebSocketCloseCode::ProtocolError},
        {"reserved control opcode", serverFrame(0xB, "x"), WebSocketCloseCode::ProtocolError},
        {"fragmented ping", serverFrame(Ping, "x", false), WebSocketCloseCode::ProtocolError},
        {"long ping", serverFrame(Ping, QByteArray(126, 'p')), WebSocketCloseCode::ProtocolError},
        {"close of one byte", serverFrame(Close, "x"), WebSocketCloseCode::ProtocolError},
        {"close reason not UTF-8", serverFrame(Close, QByteArray::fromHex("03e9ff")),
         WebSocketCloseCode::InvalidData},
        {"lone continuation", serverFrame(Continuation, "x"), WebSocketCloseCode::ProtocolError},
        {"text inside a fragmented message", serverFrame(Text, "a", false) + serverFrame(Text, "b"),
         WebSocketCloseCode::ProtocolError},
        {"text not UTF-8", serverFrame(Text, QByteArray::fromHex("c328")),
         WebSocketCloseCode::InvalidData},
        {"frame over the cap", serverFrame(Binary, QByteArray(1025, 'x')),
         WebSocketCloseCode::TooBig},
        {"fragments over the cap",
         serverFrame(Text, QByteArray(600, 'x'), false) +
             serverFrame(Continuation, QByteArray(600, 'x')),
         WebSocketCloseCode::TooBig},
        // Refused on the header alone: the 64 GiB never have to arrive.
        {"64 GiB announced", huge64, WebSocketCloseCode::TooBig},
        {"64-bit length with the top bit", topBit, WebSocketCloseCode::TooBig},
    };
    for (const Case &c : cases) {
        // With a cap of 1024, a frame of 1025 bytes is one too many. Two fragments of 600 each fit
        // alone but make 1200, so the cap must hold for the joined message.
        WebSocketReader reader(1024);
        // A good frame follows each broken one, to show whether the reader goes on after a fault.
        const std::vector<WebSocketMessage> got =
            readAll(reader, c.bytes + serverFrame(Text, "after"), 1);
        EXPECT_TRUE(reader.failed()) << c.name;
        EXPECT_EQ(reader.failureCode(), c.code) << c.name;
        EXPECT_FALSE(reader.failure().isEmpty()) << c.name;
        // Nothing is read after the fault, not even a good frame.
        for (const WebSocketMessage &message : got)
            EXPECT_NE(message.text, QStringLiteral("after")) << c.name;
    }
}

TEST(WebSocketHandshake, TheRequestAndTheAcceptFollowTheProtocol) {
    // The key and its accept from RFC 6455 1.3.
    const QByteArray key = WebSocketKey(QByteArray::fromHex("dd7d8e2aa2f4e5ee8d42c5d1a14d25d0"));
    // Sixteen bytes in Base64 take 24 characters, padding included.
    EXPECT_EQ(key.size(), 24);
    EXPECT_EQ(WebSocketAccept("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    // The Host line has the port when the address gives one; the address without a port below
    // yields the bare name.
    EXPECT_EQ(WebSocketRequest(QUrl(QStringLiteral("wss://127.0.0.1:8443/v2/ws")), "KEY"),
              "GET /v2/ws HTTP/1.1\r\nHost: 127.0.0.1:8443\r\nUpgrade: websocket\r\n"
              "Connection: Upgrade\r\nSec-WebSocket-Key: KEY\r\nSec-WebSocket-Version: 13\r\n\r\n");
    EXPECT_TRUE(WebSocketRequest(QUrl(QStringLiteral("wss://api.p2pquake.net/v2/ws")), "K")
                    .contains("\r\nHost: api.p2pquake.net\r\n"));
}

TEST(WebSocketHandshake, OnlyAProperSwitchIsTaken) {
    const QByteArray key = "dGhlIHNhbXBsZSBub25jZQ==";
    const QByteArray good = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: WebSocket\r\n"
                            "Connection: keep-alive, Upgrade\r\n"
                            "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";
    // A server may send its first frame together with its answer. The header count must stop
    // before those three bytes, so that the caller can pass them to the frame reader. The answer
    // also has WebSocket in mixed case and Upgrade as the second item of a list, and both must be
    // accepted.
    const HandshakeAnswer accepted = ReadHandshakeAnswer(good + "\x81\x01x", key);
    EXPECT_EQ(accepted.state, HandshakeAnswer::State::Accepted);
    EXPECT_EQ(accepted.headerBytes, good.size());
    // With the last byte of the blank line lacking, the answer is not wrong, just not finished
    // yet.
    EXPECT_EQ(ReadHandshakeAnswer(good.left(good.size() - 1), key).state,
              HandshakeAnswer::State::Incomplete);

    struct Case {
        QByteArray answer;
        const char *refusal; // a part of the reason
    };
    // Still a well-formed value of the right length, so the refusal must come from comparing it
    // with the key.
    QByteArray noAccept = good;
    noAccept.replace("s3pP", "AAAA");
    // Most cases take a copy of the good answer and change one thing, as replace() works in place.
    // The last has no blank line at the end: it must be refused for its size, or a server could
    // keep the client waiting and collecting bytes.
    const Case cases[] = {
        {"HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n",
         "answered HTTP/1.1 503 Service Unavailable instead"},
        {"HTTP/1.1 301 Moved Permanently\r\nLocation: wss://elsewhere/\r\n\r\n",
         "answered HTTP/1.1 301"},
        {"SSH-2.0-OpenSSH\r\n\r\n", "not an HTTP answer"},
        {noAccept, "Sec-WebSocket-Accept does not match"},
        {QByteArray(good).replace("Upgrade: WebSocket", "Upgrade: h2c"), "does not upgrade"},
        {QByteArray(good).replace("keep-alive, Upgrade", "keep-alive"), "Connection: Upgrade"},
        {QByteArray(good).replace("\r\n\r\n", "\r\nSec-WebSocket-Extensions: x\r\n\r\n"),
         "extension"},
        {QByteArray(good).replace("\r\n\r\n", "\r\nSec-WebSocket-Protocol: x\r\n\r\n"),
         "subprotocol"},
        {QByteArray(good).replace("\r\n\r\n", "\r\nno colon\x1b[31m\r\n\r\n"),
         "malformed header line: no colon"},
        {"HTTP/1.1 101 OK\r\n" + QByteArray(MaxHandshakeAnswerBytes, 'x'), "longer than 16384"},
    };
    for (const Case &c : cases) {
        const HandshakeAnswer answer = ReadHandshakeAnswer(c.answer, key);
        EXPECT_EQ(answer.state, HandshakeAnswer::State::Refused) << c.refusal;
        EXPECT_TRUE(answer.refusal.contains(QLatin1String(c.refusal)))
            << answer.refusal.toStdString();
        // The malformed line carries an escape character. The reason quotes what the server sent,
        // and the control character must not come along with it.
        EXPECT_FALSE(answer.refusal.contains(QChar(0x1b))) << c.refusal;
    }
}

} // namespace
