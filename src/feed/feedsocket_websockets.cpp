/*
 * Adapts QWebSocket to the feed's socket interface, mostly by forwarding: its signals are
 * connected to those of the base class, and calls go to the member socket. The handshake, the
 * masking of frames and the answers to pings are left to Qt. Only the end of a connection and the
 * text of problem() are worked out here.
 */
#include "feed/feedsocket.h"

#include <QNetworkRequest>
#include <QWebSocket>

namespace {

// The feed's socket on Qt WebSockets.
class WebSocketFeedSocket final : public FeedSocket {
public:
    WebSocketFeedSocket(qint64 maxMessageBytes, QObject *parent)
        : FeedSocket(parent), m_socket(QString(), QWebSocketProtocol::VersionLatest, this) {
        // Both limits are needed: a message may be split into many small frames and still grow too
        // large as a whole.
        m_socket.setMaxAllowedIncomingFrameSize(quint64(maxMessageBytes));
        m_socket.setMaxAllowedIncomingMessageSize(quint64(maxMessageBytes));
        connect(&m_socket, &QWebSocket::connected, this, &FeedSocket::connected);
        // Taken from the state, so that an attempt that never got through ends in disconnected()
        // too.
        connect(&m_socket, &QWebSocket::stateChanged, this,
                [this](QAbstractSocket::SocketState state) {
                    if (state == QAbstractSocket::UnconnectedState)
                        emit disconnected();
                });
        connect(&m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
                &FeedSocket::failed);
        connect(&m_socket, &QWebSocket::aboutToClose, this, &FeedSocket::closing);
        connect(&m_socket, &QWebSocket::textMessageReceived, this, &FeedSocket::textReceived);
        connect(&m_socket, &QWebSocket::binaryMessageReceived, this, &FeedSocket::binaryReceived);
        // Qt's signal carries the elapsed time and the payload; the connection drops both, as the
        // feed's signal takes no arguments.
        connect(&m_socket, &QWebSocket::pong, this, &FeedSocket::pong);
    }

    void open(const QUrl &url, const QSslConfiguration &tls) override {
        m_socket.setSslConfiguration(tls);
        m_socket.open(QNetworkRequest(url));
    }
    void abort() override { m_socket.abort(); }
    void ping() override { m_socket.ping(); }
    QUrl url() const override { return m_socket.requestUrl(); }
    QString errorText() const override { return m_socket.errorString(); }

    QString problem() const override {
        // A normal code without a reason explains nothing, so the socket's error text is given
        // then.
        if (m_socket.closeCode() != QWebSocketProtocol::CloseCodeNormal ||
            !m_socket.closeReason().isEmpty())
            return QStringLiteral("close %1 %2")
                .arg(int(m_socket.closeCode()))
                .arg(m_socket.closeReason())
                .trimmed();
        return m_socket.errorString();
    }

private:
    QWebSocket m_socket;
};

} // namespace

QString FeedSocketUnavailability() {
    return {};
}

FeedSocket *NewFeedSocket(qint64 maxMessageBytes, QObject *parent) {
    return new WebSocketFeedSocket(maxMessageBytes, parent);
}
