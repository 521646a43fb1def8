#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

// The frames of a WebSocket as its client writes and reads them: every frame
// it sends is masked, every frame it reads comes unmasked from the server.
// No extension is ever agreed, so the reserved bits are always zero.

namespace WebSocketOpcode {
constexpr quint8 Continuation = 0x0;
constexpr quint8 Text = 0x1;
constexpr quint8 Binary = 0x2;
constexpr quint8 Close = 0x8;
constexpr quint8 Ping = 0x9;
constexpr quint8 Pong = 0xA;
} // namespace WebSocketOpcode

namespace WebSocketCloseCode {
constexpr quint16 Normal = 1000;
constexpr quint16 ProtocolError = 1002;
constexpr quint16 InvalidData = 1007;
constexpr quint16 TooBig = 1009;
} // namespace WebSocketCloseCode

// The longest payload of a control frame (ping, pong, close).
constexpr qsizetype MaxControlPayload = 125;

using WebSocketMask = std::array<quint8, 4>;

// One final client frame: the payload masked with mask. A control frame's
// payload is cut to MaxControlPayload bytes.
QByteArray WebSocketClientFrame(quint8 opcode, QByteArray payload, const WebSocketMask &mask);

// The payload of a close frame: the code, then the reason.
QByteArray WebSocketClosePayload(quint16 code, const QByteArray &reason);

// One thing the server said: a whole text or binary message (its fragments
// joined) or a control frame.
struct WebSocketMessage {
    quint8 opcode = WebSocketOpcode::Text; // never Continuation
    QByteArray payload;
    QString text;          // Text: the payload decoded
    quint16 closeCode = 0; // Close: its code, 0 when it gave none
    QString closeReason;   // Close: its reason
};

// Reads the server's frames from the bytes of the connection, however the
// reads cut them. A message (all its fragments) or a frame longer than
// maxMessageBytes, a masked frame, a reserved bit or opcode, a fragmented or
// long control frame, a continuation out of place and text that is not UTF-8
// each end the reading for good: failed() is then true, with the close code
// to send and a reason. A frame that announces too many bytes fails as soon
// as its header is read, before its payload arrives.
class WebSocketReader {
public:
    explicit WebSocketReader(qint64 maxMessageBytes);

    void append(const QByteArray &bytes);
    // The next whole message or control frame, or nothing when more bytes
    // are needed or the reading has failed.
    std::optional<WebSocketMessage> next();

    bool failed() const { return m_failureCode != 0; }
    quint16 failureCode() const { return m_failureCode; }
    QString failure() const { return m_failure; }

private:
    std::optional<WebSocketMessage> fail(quint16 code, const QString &why);
    std::optional<WebSocketMessage> control(quint8 opcode, const QByteArray &payload);
    std::optional<WebSocketMessage> data(quint8 opcode, bool fin, const QByteArray &payload);

    qint64 m_maxMessageBytes;
    QByteArray m_buffer;
    qsizetype m_read = 0; // bytes of m_buffer already taken
    bool m_inMessage = false;
    quint8 m_messageOpcode = 0;
    QByteArray m_message;
    quint16 m_failureCode = 0;
    QString m_failure;
};
