/*
 * Builds the frames that a WebSocket client sends and reads those that a server sends. The reader
 * collects bytes in append(), and next() cuts off one frame at a time, returning a message once it
 * is whole. Control frames are returned as they come, while data frames are gathered in m_message
 * until the final one. The first breach of the protocol or of the size limit goes through fail(),
 * after which the reader takes no more bytes and gives no more messages.
 */
#include "feed/websocketframe.h"

#include <QStringDecoder>
#include <QtEndian>
#include <utility>

namespace {

constexpr quint8 FinBit = 0x80;
constexpr quint8 ReservedBits = 0x70;
constexpr quint8 OpcodeBits = 0x0F;
constexpr quint8 MaskBit = 0x80;
constexpr quint8 LengthBits = 0x7F;
constexpr quint8 Length16 = 126;
constexpr quint8 Length64 = 127;

bool isControl(quint8 opcode) {
    // The high bit of the four-bit opcode marks the control frames: close is 8, ping 9 and pong
    // 10.
    return (opcode & 0x08) != 0;
}

bool isKnown(quint8 opcode) {
    using namespace WebSocketOpcode;
    return opcode == Continuation || opcode == Text || opcode == Binary || opcode == Close ||
           opcode == Ping || opcode == Pong;
}

// The payload's length as the header gives it, after the first two bytes.
QByteArray lengthBytes(qsizetype size, quint8 &length7) {
    // A size of 125 fits in the 7 bits itself; 200 gives the marker 126 and the bytes 00 C8; 70000
    // gives 127 and eight bytes. The order of the tests picks the shortest form, as the protocol
    // demands.
    if (size < Length16) {
        length7 = quint8(size);
        return {};
    }
    if (size <= 0xFFFF) {
        length7 = Length16;
        QByteArray bytes(2, '\0');
        qToBigEndian(quint16(size), bytes.data());
        return bytes;
    }
    length7 = Length64;
    QByteArray bytes(8, '\0');
    qToBigEndian(quint64(size), bytes.data());
    return bytes;
}

std::optional<QString> decodedUtf8(const QByteArray &bytes) {
    // Stateless makes a character cut off at the end an error and does not keep it for a next
    // call. So this needs the whole text: a fragment may end in the middle of a character.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QByteArray WebSocketClientFrame(quint8 opcode, QByteArray payload, const WebSocketMask &mask) {
    // Control frames have no extended length and cannot be split, so a payload that is too long is
    // cut.
    if (isControl(opcode))
        payload.truncate(MaxControlPayload);
    quint8 length7 = 0;
    const QByteArray extended = lengthBytes(payload.size(), length7);
    QByteArray frame;
    frame.reserve(2 + extended.size() + 4 + payload.size());
    frame.append(char(FinBit | opcode));
    // The mask bit is set on each frame, since a client must mask what it sends; the four key
    // bytes follow the length.
    frame.append(char(MaskBit | length7));
    frame.append(extended);
    for (const quint8 byte : mask)
        frame.append(char(byte));
    for (qsizetype i = 0; i < payload.size(); ++i)
        frame.append(char(quint8(payload[i]) ^ mask[size_t(i % 4)]));
    return frame;
}

QByteArray WebSocketClosePayload(quint16 code, const QByteArray &reason) {
    QByteArray payload(2, '\0');
    // The protocol puts the close code first, in network byte order: 1000 becomes 03 E8.
    qToBigEndian(code, payload.data());
    return payload + reason;
}

WebSocketReader::WebSocketReader(qint64 maxMessageBytes) : m_maxMessageBytes(maxMessageBytes) {}

void WebSocketReader::append(const QByteArray &bytes) {
    if (failed())
        return;
    // Bytes already read are dropped here in one go; next() just moves m_read, so several frames
    // in one buffer do not each shift the rest.
    m_buffer.remove(0, m_read);
    m_read = 0;
    m_buffer.append(bytes);
}

std::optional<WebSocketMessage> WebSocketReader::next() {
    while (!failed()) {
        const qsizetype available = m_buffer.size() - m_read;
        // A frame that is not complete leaves m_read where it is, so the next call starts again at
        // the same header once more bytes have come.
        if (available < 2)
            return std::nullopt;
        const auto *head = reinterpret_cast<const uchar *>(m_buffer.constData() + m_read);
        const bool fin = (head[0] & FinBit) != 0;
        const quint8 opcode = head[0] & OpcodeBits;
        if (head[0] & ReservedBits)
            return fail(WebSocketCloseCode::ProtocolError, QStringLiteral("a reserved bit is set"));
        if (!isKnown(opcode))
            return fail(WebSocketCloseCode::ProtocolError,
                        QStringLiteral("reserved opcode %1").arg(opcode));
        if (head[1] & MaskBit)
            return fail(WebSocketCloseCode::ProtocolError,
                        QStringLiteral("the server masked a frame"));
        const quint8 length7 = head[1] & LengthBits;
        // The two fixed bytes plus 0, 2 or 8 bytes of length; a server's frame has no mask key
        // after them.
        const qsizetype headerSize = length7 == Length64 ? 10 : length7 == Length16 ? 4 : 2;
        if (available < headerSize)
            return std::nullopt;
        const quint64 length = length7 == Length64   ? qFromBigEndian<quint64>(head + 2)
                               : length7 == Length16 ? qFromBigEndian<quint16>(head + 2)
                                                     : length7;
        if (isControl(opcode) && (!fin || length > quint64(MaxControlPayload)))
            return fail(WebSocketCloseCode::ProtocolError,
                        QStringLiteral("a control frame fragmented or longer than 125 bytes"));
        // What the message may still grow by: with a limit of 1000 and 600 bytes gathered, a
        // fragment of 401 is refused. data() adds nothing beyond this room, so the subtraction
        // does not wrap.
        const quint64 room = quint64(m_maxMessageBytes) - quint64(m_message.size());
        // Judged by the header alone, before the payload is waited for, so an oversized message is
        // not buffered first. It also keeps the conversion of the length to qsizetype below within
        // range.
        if (!isControl(opcode) && length > room)
            return fail(WebSocketCloseCode::TooBig,
                        QStringLiteral("a message larger than %1 bytes").arg(m_maxMessageBytes));
        if (quint64(available - headerSize) < length)
            return std::nullopt;
        const QByteArray payload = m_buffer.mid(m_read + headerSize, qsizetype(length));
        m_read += headerSize + qsizetype(length);
        std::optional<WebSocketMessage> message =
            isControl(opcode) ? control(opcode, payload) : data(opcode, fin, payload);
        // Without a message the loop goes on: after a fragment with the next frame, after a
        // failure to its end, as failed() is then true.
        if (message)
            return message;
    }
    return std::nullopt;
}

std::optional<WebSocketMessage> WebSocketReader::control(quint8 opcode, const QByteArray &payload) {
    WebSocketMessage message{opcode, payload, {}, 0, {}};
    if (opcode != WebSocketOpcode::Close)
        return message;
    // The payload is either empty or starts with a two-byte code, so a single byte cannot be
    // valid. An empty one leaves closeCode at 0.
    if (payload.size() == 1)
        return fail(WebSocketCloseCode::ProtocolError, QStringLiteral("a close frame of 1 byte"));
    if (payload.size() >= 2) {
        message.closeCode = qFromBigEndian<quint16>(payload.constData());
        const std::optional<QString> reason = decodedUtf8(payload.mid(2));
        if (!reason)
            return fail(WebSocketCloseCode::InvalidData,
                        QStringLiteral("a close reason that is not UTF-8"));
        message.closeReason = *reason;
    }
    return message;
}

std::optional<WebSocketMessage> WebSocketReader::data(quint8 opcode, bool fin,
                                                      const QByteArray &payload) {
    // A message starts with a text or binary frame and goes on with continuations; a ping may come
    // between them, as control() leaves this state alone.
    if (opcode == WebSocketOpcode::Continuation && !m_inMessage)
        return fail(WebSocketCloseCode::ProtocolError,
                    QStringLiteral("a continuation frame without a message"));
    if (opcode != WebSocketOpcode::Continuation) {
        if (m_inMessage)
            return fail(WebSocketCloseCode::ProtocolError,
                        QStringLiteral("a new message before the last one ended"));
        m_inMessage = true;
        // Kept because the final frame of a split message carries the continuation opcode, not the
        // type.
        m_messageOpcode = opcode;
    }
    m_message.append(payload);
    if (!fin)
        return std::nullopt;
    m_inMessage = false;
    // The exchange empties m_message, which gives the next message the full room again.
    WebSocketMessage message{m_messageOpcode, std::exchange(m_message, {}), {}, 0, {}};
    if (message.opcode == WebSocketOpcode::Text) {
        // Decoded once the message is whole, since a split may fall inside a character.
        const std::optional<QString> text = decodedUtf8(message.payload);
        if (!text)
            return fail(WebSocketCloseCode::InvalidData, QStringLiteral("text that is not UTF-8"));
        message.text = *text;
    }
    return message;
}

std::optional<WebSocketMessage> WebSocketReader::fail(quint16 code, const QString &why) {
    m_failureCode = code;
    m_failure = why;
    // What is left is discarded, because after an error the start of the next frame can no longer
    // be trusted. The empty result lets callers write return fail(...).
    m_buffer.clear();
    m_read = 0;
    m_message.clear();
    return std::nullopt;
}
