#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The opening handshake of a WebSocket client: the request it sends and the
// checks of the server's answer. It asks for no subprotocol and no extension.

// The most a server may send before the blank line that ends its answer.
constexpr qsizetype MaxHandshakeAnswerBytes = 16 * 1024;

// The Sec-WebSocket-Key for these 16 random bytes.
QByteArray WebSocketKey(const QByteArray &sixteenRandomBytes);
// The Sec-WebSocket-Accept a server must answer to the key.
QByteArray WebSocketAccept(const QByteArray &key);
// The GET request that asks the server at url (wss://host[:port]/path) to
// switch to the WebSocket protocol.
QByteArray WebSocketRequest(const QUrl &url, const QByteArray &key);

struct HandshakeAnswer {
    enum class State {
        Incomplete, // the blank line has not come yet
        Accepted,   // the server switched; frames follow headerBytes
        Refused,    // see refusal
    };
    State state = State::Incomplete;
    QString refusal;
    qsizetype headerBytes = 0;
};

// Reads what the server has sent so far as the answer to a request with
// that key. Only "101 Switching Protocols" with "Upgrade: websocket",
// "Connection: Upgrade" and the right Sec-WebSocket-Accept is taken; any
// other status (a redirect too), a header block longer than
// MaxHandshakeAnswerBytes, a malformed line, or a subprotocol or extension
// nobody asked for is refused.
HandshakeAnswer ReadHandshakeAnswer(const QByteArray &received, const QByteArray &key);
