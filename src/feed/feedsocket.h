#pragma once

#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

// The feed's WebSocket: what the feed asks of one, and no more. Which
// implementation a build carries is chosen when it is configured: Qt
// WebSockets where that module exists, otherwise our own client on
// QSslSocket (feedsocket_tls.cpp); feedsocket_none.cpp is a build without
// any (see FeedSocketUnavailability).
class FeedSocket : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens wss://... with these TLS settings; the signals tell the rest.
    virtual void open(const QUrl &url, const QSslConfiguration &tls) = 0;
    // Ends the connection at once, without a closing handshake.
    virtual void abort() = 0;
    virtual void ping() = 0;
    virtual QUrl url() const = 0;
    // The socket's last error.
    virtual QString errorText() const = 0;
    // Why the connection ended: the server's close code and reason, or else
    // the socket's last error.
    virtual QString problem() const = 0;

signals:
    void connected();
    // The socket is unconnected again, whether it ever connected or not.
    void disconnected();
    void failed();
    // The connection is about to close: the server closed it, or a frame
    // broke the protocol.
    void closing();
    void textReceived(const QString &text);
    void binaryReceived();
    void pong();
};

// Why this build cannot open a feed socket; empty where it can.
QString FeedSocketUnavailability();

// A new socket that refuses frames and messages larger than maxMessageBytes;
// null where FeedSocketUnavailability() says why.
FeedSocket *NewFeedSocket(qint64 maxMessageBytes, QObject *parent);
