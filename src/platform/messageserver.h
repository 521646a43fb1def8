#pragma once

#include "platform/linkframe.h"

#include <QObject>
#include <QString>

#include <deque>
#include <memory>

// The main window's end of the window-message channel. On Linux a local
// stream socket reachable by its owner only: every connection's peer must
// have the allowed user id; others are refused and logged. At most a few
// dozen connections are served at once (more are closed and logged once);
// running out of descriptors closes the waiting connection, and a socket file
// that vanishes is made anew, each logged. On Windows the
// hidden window of class "TMainForm" and caption "ZentrelForVorlane" that
// Vorlane finds. Decoded messages are delivered by messageReceived on the
// thread that owns the server, in arrival order.
class MessageServer : public QObject {
    Q_OBJECT
public:
    // "TMainForm.ZentrelForVorlane": the window class name, a dot, the caption.
    static QString socketName();
    // The most connections served at once on Linux.
    static constexpr int MaxConnections = 32;

    explicit MessageServer(QObject *parent = nullptr);
    // allowedUid: the only user id whose connections are served (tests inject
    // another). Window messages name no sender, so Windows has no such check.
    MessageServer(unsigned allowedUid, QObject *parent);
    ~MessageServer() override;

    // True when socketPath holds nothing, or a socket of our own user; false
    // with what is there otherwise (planted by someone else, or a file that
    // is no socket). Always true on Windows, which has no socket file.
    static bool checkPlace(const QString &socketPath, QString &error);

    // Listens on socketPath, which must lie in a private folder (EnsurePrivateDir).
    // A stale socket of an ended run is replaced; one that still answers, or
    // anything checkPlace refuses, is left alone and the call fails.
    bool listen(const QString &socketPath, QString &error);
    // Stops listening, drops every connection and every message not yet
    // delivered, and removes the socket file.
    void close();
    bool isListening() const;

signals:
    void messageReceived(const LinkFrame &frame);

private:
    struct Endpoint; // the platform's receiving end

    void deliver();

    std::unique_ptr<Endpoint> m_endpoint;
    std::deque<LinkFrame> m_pending;
    bool m_delivering = false;
};
