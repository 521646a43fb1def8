#pragma once

#include "platform/linkframe.h"

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <deque>
#include <sys/types.h>

class QLocalSocket;

// The main window's end of the window-message channel: a local stream socket
// reachable by its owner only. Every connection's peer must have the allowed
// user id; others are refused and logged. Decoded messages are delivered by
// messageReceived on the thread that owns the server, in arrival order.
class MessageServer : public QObject {
    Q_OBJECT
public:
    // "TMainForm.ZentrelForVorlane": the window class name, a dot, the caption.
    static QString socketName();

    explicit MessageServer(QObject *parent = nullptr);
    // allowedUid: the only user id whose connections are served (tests inject another).
    MessageServer(uid_t allowedUid, QObject *parent);
    ~MessageServer() override;

    // Listens on socketPath, which must lie in a private folder (EnsurePrivateDir).
    // A stale socket of an ended run is replaced; one that still answers is
    // left alone and the call fails.
    bool listen(const QString &socketPath, QString &error);
    // Stops listening, drops every connection and every message not yet
    // delivered, and removes the socket file.
    void close();
    bool isListening() const { return m_server.isListening(); }

signals:
    void messageReceived(const LinkFrame &frame);

private:
    void acceptPending();
    bool peerAllowed(QLocalSocket *socket);
    void deliver();

    QLocalServer m_server;
    uid_t m_allowedUid;
    std::deque<LinkFrame> m_pending;
    bool m_delivering = false;
};
