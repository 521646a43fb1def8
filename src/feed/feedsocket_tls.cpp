/*
 * Runs a WebSocket client over a TLS socket, driven by that socket's signals. Once encryption
 * stands the request goes out; the bytes that come are read as the server's answer until it is
 * complete, and as frames after that. m_phase decides how bytes are read, whether frames may be
 * sent and which signals are passed on. Slots may delete or abort this object during an emit, so
 * the reading loops check a QPointer and the phase before each round. open() resets neither the
 * reader nor the stored error and close code, so each connection wants a new object.
 */
#include "feed/feedsocket.h"
#include "feed/websocketframe.h"
#include "feed/websockethandshake.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QSslSocket>

// The feed's socket as a WebSocket client of our own on QSslSocket, for a
// Qt without Qt WebSockets (Qt for Windows as built here). It speaks only
// what the feed needs: the opening handshake, text messages in, pings and
// pongs, and the closing handshake.

namespace {

constexpr qint64 ReadChunkBytes = 64 * 1024;

WebSocketMask randomMask() {
    // One 32-bit draw supplies the four mask bytes, highest first; the protocol wants a fresh,
    // unpredictable mask for each client frame.
    const quint32 bits = QRandomGenerator::system()->generate();
    return {quint8(bits >> 24), quint8(bits >> 16), quint8(bits >> 8), quint8(bits)};
}

QByteArray randomKey() {
    QByteArray bytes(16, '\0');
    // The count is in quint32 elements, not bytes: 4 of them fill the 16 bytes exactly.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 4);
    return WebSocketKey(bytes);
}

class TlsFeedSocket final : public FeedSocket {
public:
    TlsFeedSocket(qint64 maxMessageBytes, QObject *parent)
        : FeedSocket(parent), m_socket(this), m_reader(maxMessageBytes) {
        // Small frames such as pings and pongs then leave at once instead of waiting to be merged
        // with later data.
        connect(&m_socket, &QSslSocket::connected, this,
                [this] { m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1); });
        // Waits for encrypted, not connected, so the request is written only after the TLS
        // handshake has succeeded.
        connect(&m_socket, &QSslSocket::encrypted, this, &TlsFeedSocket::sendRequest);
        connect(&m_socket, &QSslSocket::readyRead, this, &TlsFeedSocket::readAll);
        // In Closed the end is already known, from abort(), a refused handshake or a close, so a
        // socket error that follows is not reported again.
        connect(&m_socket, &QSslSocket::errorOccurred, this, [this] {
            if (m_phase != Phase::Closed)
                emit failed();
        });
        connect(&m_socket, &QSslSocket::stateChanged, this,
                [this](QAbstractSocket::SocketState state) {
                    if (state == QAbstractSocket::UnconnectedState && m_phase != Phase::Idle)
                        emit disconnected();
                });
    }

    void open(const QUrl &url, const QSslConfiguration &tls) override {
        m_url = url;
        // Leaves Idle before connecting, because the state handler above stays silent in Idle and
        // a failure right away would go unreported.
        m_phase = Phase::Handshake;
        m_socket.setSslConfiguration(tls);
        m_socket.connectToHostEncrypted(url.host(), quint16(url.port(443)));
    }

    void abort() override {
        // The phase goes first, as the socket can report its end from within abort():
        // disconnected() is then still emitted, failed() is not.
        m_phase = Phase::Closed;
        m_socket.abort();
    }

    void ping() override { send(WebSocketOpcode::Ping, {}); }
    QUrl url() const override { return m_url; }
    QString errorText() const override {
        // A reason found here, a refused handshake or a broken frame, goes before the socket's own
        // text.
        return m_error.isEmpty() ? m_socket.errorString() : m_error;
    }

    QString problem() const override {
        // Code 1001 without a reason reads "close 1001", as trimmed() takes off the space left at
        // the end.
        if (m_closeCode != 0 || !m_closeReason.isEmpty())
            return QStringLiteral("close %1 %2").arg(m_closeCode).arg(m_closeReason).trimmed();
        return errorText();
    }

private:
    enum class Phase { Idle, Handshake, Open, Closed };

    void sendRequest() {
        m_key = randomKey();
        m_socket.write(WebSocketRequest(m_url, m_key));
    }

    void send(quint8 opcode, const QByteArray &payload) {
        // Outside Open the frame is dropped silently, so a ping() during the handshake does
        // nothing.
        if (m_phase == Phase::Open)
            m_socket.write(WebSocketClientFrame(opcode, payload, randomMask()));
    }

    // Reads in chunks, so that a flood is never held whole.
    void readAll() {
        const QPointer<TlsFeedSocket> self(this);
        while (self && (m_phase == Phase::Handshake || m_phase == Phase::Open)) {
            const QByteArray bytes = m_socket.read(ReadChunkBytes);
            if (bytes.isEmpty())
                return;
            if (m_phase == Phase::Handshake)
                readAnswer(bytes);
            else
                readFrames(bytes);
        }
    }

    void readAnswer(const QByteArray &bytes) {
        m_answer.append(bytes);
        // The answer may arrive in pieces, so the whole text collected so far is read again with
        // each chunk.
        const HandshakeAnswer answer = ReadHandshakeAnswer(m_answer, m_key);
        if (answer.state == HandshakeAnswer::State::Incomplete)
            return;
        if (answer.state == HandshakeAnswer::State::Refused) {
            m_error = answer.refusal;
            // Set before the signal, so that readAll() stops reading whatever the slots do.
            m_phase = Phase::Closed;
            emit failed();
            return;
        }
        // The chunk that completes the headers may already hold frames: with 150 header bytes out
        // of 200, the last 50 go on to the frame reader.
        const QByteArray rest = m_answer.mid(answer.headerBytes);
        m_answer.clear();
        m_phase = Phase::Open;
        const QPointer<TlsFeedSocket> self(this);
        emit connected();
        if (self && m_phase == Phase::Open)
            readFrames(rest);
    }

    void readFrames(const QByteArray &bytes) {
        m_reader.append(bytes);
        const QPointer<TlsFeedSocket> self(this);
        while (self && m_phase == Phase::Open) {
            const std::optional<WebSocketMessage> message = m_reader.next();
            // No message means that more bytes are needed or that the reader has failed; the check
            // after the loop tells the two apart.
            if (!message)
                break;
            take(*message);
        }
        if (self && m_phase == Phase::Open && m_reader.failed())
            closeFor(m_reader.failureCode(), m_reader.failure());
    }

    void take(const WebSocketMessage &message) {
        switch (message.opcode) {
        case WebSocketOpcode::Text:
            emit textReceived(message.text);
            break;
        case WebSocketOpcode::Binary:
            emit binaryReceived();
            break;
        case WebSocketOpcode::Ping:
            send(WebSocketOpcode::Pong, message.payload);
            break;
        case WebSocketOpcode::Pong:
            emit pong();
            break;
        case WebSocketOpcode::Close:
            m_closeCode = message.closeCode;
            m_closeReason = message.closeReason;
            // The server's own code is sent back, 1001 for 1001; a code of 0 is answered with
            // Normal.
            closeFor(message.closeCode != 0 ? message.closeCode : WebSocketCloseCode::Normal, {});
            break;
        default:
            break;
        }
    }

    // Answers the server's close, or closes after a broken frame: one close
    // frame, then the connection ends once it is written.
    void closeFor(quint16 code, const QString &why) {
        if (!why.isEmpty())
            m_error = why;
        // Has to come before the phase changes, since send() writes only in Open.
        send(WebSocketOpcode::Close, WebSocketClosePayload(code, {}));
        m_phase = Phase::Closed;
        emit closing();
        m_socket.disconnectFromHost();
    }

    QSslSocket m_socket;
    WebSocketReader m_reader;
    Phase m_phase = Phase::Idle;
    QUrl m_url;
    QByteArray m_key;
    QByteArray m_answer;
    QString m_error;
    quint16 m_closeCode = 0;
    QString m_closeReason;
};

} // namespace

QString FeedSocketUnavailability() {
    return {};
}

FeedSocket *NewFeedSocket(qint64 maxMessageBytes, QObject *parent) {
    return new TlsFeedSocket(maxMessageBytes, parent);
}
