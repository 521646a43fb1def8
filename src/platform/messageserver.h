#pragma once

#include "platform/linkframe.h"

#include <QObject>
#include <QString>

#include <deque>
#include <memory>

class QLocalSocket;

// The main window's end of the window-message channel. On Linux a local
// stream socket reachable by its owner only: every connection's peer must
// have the allowed user id; others are refused and logged. On Windows the
// hidden window of class "TMainForm" and caption "ZentrelForVorlane" that
// Vorlane finds. Decoded messages are delivered by messageReceived on the
// thread that owns the server, in arrival order.
class MessageServer : public QObject {
    Q_OBJECT
public:
    // "TMainForm.ZentrelForVorlane": the window class name, a dot, the caption.
    static QString socketName();

    explicit MessageServer(QObject *parent = nullptr);
    // allowedUid: the only user id whose connections are served (tests inject
    // another). Window messages name no sender, so Windows has no such check.
    MessageServer(unsigned allowedUid, QObject *parent);
    ~MessageServer() override;

    // Listens on socketPath, which must lie in a private folder (EnsurePrivateDir).
    // A stale socket of an ended run is replaced; one that still answers is
    // left alone and the call fails.
    bool listen(const QString &socketPath, QString &error);
    // Stops listening, drops every connection and every message not yet
    // delivered, and removes the socket file.
    void close();
    bool isListening() const;

signals:
    void messageReceived(const LinkFrame &frame);

private:
    struct Endpoint; // the platform's receiving end

    void acceptPending();
    bool peerAllowed(QLocalSocket *socket);
    void deliver();

    std::unique_ptr<Endpoint> m_endpoint;
    std::deque<LinkFrame> m_pending;
    bool m_delivering = false;
};
