#include "platform/messageserver.h"

#include "common/logfile.h"
#include "common/logplaces.h"
#include "platform/messagesender.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only a socket of ours may be removed: anything else under the name is a
// sign that the folder is not what we think it is.
bool removeStaleSocket(const QString &path, QString &error) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (lstat(native.constData(), &st) != 0)
        return true; // nothing there
    if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) {
        error = path + QStringLiteral(": exists and is not a socket of ours");
        return false;
    }
    if (unlink(native.constData()) != 0) {
        error = path + QStringLiteral(": cannot remove the old socket");
        return false;
    }
    return true;
}

} // namespace

struct MessageServer::Endpoint {
    explicit Endpoint(uid_t uid) : allowedUid(uid) {}
    QLocalServer server;
    uid_t allowedUid;
};

MessageServer::MessageServer(QObject *parent) : MessageServer(geteuid(), parent) {}

MessageServer::MessageServer(unsigned allowedUid, QObject *parent)
    : QObject(parent), m_endpoint(std::make_unique<Endpoint>(allowedUid)) {
    m_endpoint->server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_endpoint->server, &QLocalServer::newConnection, this, &MessageServer::acceptPending);
}

MessageServer::~MessageServer() {
    close();
}

bool MessageServer::isListening() const {
    return m_endpoint->server.isListening();
}

bool MessageServer::listen(const QString &socketPath, QString &error) {
    if (SomeoneListensOn(socketPath)) {
        error = socketPath + QStringLiteral(": another program listens there");
        WriteErrorLogQuietly(LogPlace::SocketListen, error);
        return false;
    }
    if (!removeStaleSocket(socketPath, error)) {
        WriteErrorLogQuietly(LogPlace::SocketListen, error);
        return false;
    }
    if (!m_endpoint->server.listen(socketPath)) {
        error = socketPath + QStringLiteral(": ") + m_endpoint->server.errorString();
        WriteErrorLogQuietly(LogPlace::SocketListen, error);
        return false;
    }
    return true;
}

void MessageServer::close() {
    m_pending.clear();
    const auto sockets = m_endpoint->server.findChildren<QLocalSocket *>();
    for (QLocalSocket *socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_endpoint->server.close();
}

void MessageServer::acceptPending() {
    while (QLocalSocket *socket = m_endpoint->server.nextPendingConnection()) {
        if (!peerAllowed(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto stream = std::make_shared<FrameStream>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, stream] {
            for (const LinkFrame &frame : stream->append(socket->readAll()))
                m_pending.push_back(frame);
            deliver();
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

bool MessageServer::peerAllowed(QLocalSocket *socket) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) {
        WriteErrorLogQuietly(LogPlace::SocketAcceptPeer, LogMessage::PeerCredentialsUnreadable);
        return false;
    }
    if (peer.uid != m_endpoint->allowedUid) {
        WriteErrorLogQuietly(LogPlace::SocketAcceptPeer,
                             LogMessage::PeerRefused.arg(peer.uid).arg(peer.pid));
        return false;
    }
    return true;
}
