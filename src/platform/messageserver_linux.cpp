#include "platform/messageserver.h"

#include "common/logfile.h"
#include "common/logplaces.h"
#include "platform/messagesender.h"
#include "platform/ownfilecheck_posix.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// Vorlane connects, writes a frame or two and closes; a handful of
// connections at once is already unusual. Beyond MaxConnections a connection
// is closed as soon as it is taken, so held connections cannot use up our
// descriptors (without them neither the network nor the event loop works).
// A burst of short connections taken in one go is no such thing: at the cap,
// what the open ones hold is read first and those that ended make room.
constexpr int ListenBacklog = 16;
constexpr int AcceptsPerWakeup = 64;
constexpr qsizetype BytesPerWakeup = 65536;
constexpr int WatchIntervalMs = 2000;
constexpr int PauseWhenExhaustedMs = 500;

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool describeSocketAddress(const QString &path, sockaddr_un &address, QString &error) {
    const QByteArray native = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (native.size() >= qsizetype(sizeof(address.sun_path))) {
        error = path + QStringLiteral(": path too long for a socket");
        return false;
    }
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    return true;
}

// A socket of ours that nobody serves, left by a run that ended; checkPlace
// has made sure that it is nothing else.
bool removeStaleSocket(const QString &path, QString &error) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (lstat(native.constData(), &st) != 0)
        return true; // nothing there
    if (unlink(native.constData()) != 0) {
        error = path + QStringLiteral(": cannot remove the old socket");
        return false;
    }
    return true;
}

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileId &, const FileId &) = default;
};

bool socketFileId(const QString &path, FileId &id) {
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISSOCK(st.st_mode))
        return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

int openReserve() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

} // namespace

struct MessageServer::Endpoint {
    struct Connection {
        int fd = -1;
        QSocketNotifier *notifier = nullptr;
        FrameStream stream;
    };

    Endpoint(MessageServer &owner, uid_t uid) : server(owner), allowedUid(uid) {
        watch.setInterval(WatchIntervalMs);
        QObject::connect(&watch, &QTimer::timeout, &server, [this] { checkStillListening(); });
        // While listening, the folder is watched (inotify), so an idle Zentrel
        // never wakes; the timer only retries while the place is taken.
        QObject::connect(&folderWatch, &QFileSystemWatcher::directoryChanged, &server,
                         [this] { checkStillListening(); });
    }
    ~Endpoint() { stop(); }

    bool start(const QString &socketPath, QString &error);
    void stop();
    void acceptPending();
    void acceptSome();
    void take(int fd);
    bool peerAllowed(int fd);
    void shedOneConnection();
    Connection *find(int fd);
    bool readAvailable(Connection &connection);
    void readFrom(int fd);
    void drainConnections();
    void closeConnection(int fd);
    void checkStillListening();

    MessageServer &server;
    uid_t allowedUid;
    QString path;
    FileId fileId;
    int listenFd = -1;
    int reserveFd = -1; // given up to take a connection off the queue when descriptors run out
    QSocketNotifier *acceptNotifier = nullptr;
    std::list<Connection> connections; // in the order they were taken
    QTimer watch;
    QFileSystemWatcher folderWatch;
    bool capLogged = false;
    bool exhaustionLogged = false;
    bool restartFailureLogged = false;
};

bool MessageServer::Endpoint::start(const QString &socketPath, QString &error) {
    sockaddr_un address{};
    if (!describeSocketAddress(socketPath, address, error))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = socketPath + QStringLiteral(": ") + errnoText(errno);
        return false;
    }
    const QByteArray native = QFile::encodeName(socketPath);
    // The folder is private already; the socket's own mode says so too.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::chmod(native.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, ListenBacklog) != 0 ||
        !socketFileId(socketPath, fileId)) {
        error = socketPath + QStringLiteral(": ") + errnoText(errno);
        ::close(fd);
        return false;
    }
    path = socketPath;
    listenFd = fd;
    if (reserveFd < 0)
        reserveFd = openReserve();
    acceptNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, &server);
    QObject::connect(acceptNotifier, &QSocketNotifier::activated, &server,
                     [this] { acceptPending(); });
    // Anew each time: a folder made again is a new one to watch.
    const QString folder = QFileInfo(socketPath).absolutePath();
    if (!folderWatch.directories().isEmpty())
        folderWatch.removePaths(folderWatch.directories());
    folderWatch.addPath(folder);
    return true;
}

void MessageServer::Endpoint::stop() {
    watch.stop();
    if (acceptNotifier) {
        acceptNotifier->setEnabled(false);
        acceptNotifier->deleteLater();
        acceptNotifier = nullptr;
    }
    if (listenFd >= 0) {
        ::close(listenFd);
        listenFd = -1;
        FileId now;
        if (socketFileId(path, now) && now == fileId)
            ::unlink(QFile::encodeName(path).constData());
    }
    while (!connections.empty())
        closeConnection(connections.front().fd);
    if (reserveFd >= 0)
        ::close(reserveFd);
    reserveFd = -1;
}

// Frames read while making room at the cap are handed on once the waiting
// connections are taken.
void MessageServer::Endpoint::acceptPending() {
    acceptSome();
    server.deliver();
}

void MessageServer::Endpoint::acceptSome() {
    for (int i = 0; i < AcceptsPerWakeup && listenFd >= 0; ++i) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            exhaustionLogged = false;
            take(fd);
            continue;
        }
        switch (errno) {
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
            continue;
        case EAGAIN:
            return;
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            shedOneConnection();
            return;
        default: {
            const QString reason = errnoText(errno);
            WriteErrorLogQuietly(LogPlace::SocketListen, LogMessage::ListeningStopped.arg(reason));
            const QString socketPath = path;
            stop();
            QString error;
            if (!start(socketPath, error))
                WriteErrorLogQuietly(LogPlace::SocketListen, error);
            return;
        }
        }
    }
}

// Out of descriptors: the reserve makes room to take the waiting connection
// off the queue and close it, so that the listening socket does not stay
// readable and the connection's sender learns at once that nobody serves it.
// The error log needs a descriptor too: it is written while the reserve's is free.
void MessageServer::Endpoint::shedOneConnection() {
    const bool hadReserve = reserveFd >= 0;
    if (hadReserve) {
        ::close(reserveFd);
        reserveFd = -1;
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    if (!exhaustionLogged)
        WriteErrorLogQuietly(LogPlace::SocketListen, LogMessage::DescriptorsExhausted);
    exhaustionLogged = true;
    if (hadReserve)
        reserveFd = openReserve();
    if (reserveFd < 0 && acceptNotifier) {
        // No reserve either: wait a little instead of spinning on the queue.
        acceptNotifier->setEnabled(false);
        QTimer::singleShot(PauseWhenExhaustedMs, acceptNotifier, [this] {
            if (reserveFd < 0)
                reserveFd = openReserve();
            if (acceptNotifier)
                acceptNotifier->setEnabled(true);
        });
    }
}

void MessageServer::Endpoint::take(int fd) {
    if (!peerAllowed(fd)) {
        ::close(fd);
        return;
    }
    if (connections.size() >= std::size_t(MaxConnections))
        drainConnections();
    if (connections.size() >= std::size_t(MaxConnections)) {
        ::close(fd);
        if (!capLogged)
            WriteErrorLogQuietly(LogPlace::SocketAcceptPeer,
                                 LogMessage::ConnectionCapReached.arg(MaxConnections));
        capLogged = true;
        return;
    }
    capLogged = false;
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &server);
    connections.push_back({fd, notifier, {}});
    QObject::connect(notifier, &QSocketNotifier::activated, &server, [this, fd] { readFrom(fd); });
}

bool MessageServer::Endpoint::peerAllowed(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) {
        WriteErrorLogQuietly(LogPlace::SocketAcceptPeer, LogMessage::PeerCredentialsUnreadable);
        return false;
    }
    if (peer.uid != allowedUid) {
        WriteErrorLogQuietly(LogPlace::SocketAcceptPeer,
                             LogMessage::PeerRefused.arg(peer.uid).arg(peer.pid));
        return false;
    }
    return true;
}

MessageServer::Endpoint::Connection *MessageServer::Endpoint::find(int fd) {
    for (Connection &connection : connections)
        if (connection.fd == fd)
            return &connection;
    return nullptr;
}

// Reads what has arrived, a bounded amount so that one busy sender cannot
// starve the others, and queues its whole frames. True when the connection
// has ended.
bool MessageServer::Endpoint::readAvailable(Connection &connection) {
    char buffer[4096];
    qsizetype total = 0;
    while (total < BytesPerWakeup) {
        const ssize_t n = ::read(connection.fd, buffer, sizeof buffer);
        if (n > 0) {
            for (const LinkFrame &frame : connection.stream.append(QByteArrayView(buffer, n)))
                server.m_pending.push_back(frame);
            total += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n == 0 || errno != EAGAIN;
    }
    return false;
}

// The handlers may run a nested event loop, in which this connection can
// end; so nothing of it is touched once they have run.
void MessageServer::Endpoint::readFrom(int fd) {
    Connection *connection = find(fd);
    if (!connection)
        return;
    if (readAvailable(*connection))
        closeConnection(fd);
    server.deliver();
}

void MessageServer::Endpoint::drainConnections() {
    std::vector<int> ended;
    for (Connection &connection : connections)
        if (readAvailable(connection))
            ended.push_back(connection.fd);
    for (int fd : ended)
        closeConnection(fd);
}

void MessageServer::Endpoint::closeConnection(int fd) {
    const auto found = std::find_if(connections.begin(), connections.end(),
                                    [fd](const Connection &c) { return c.fd == fd; });
    if (found == connections.end())
        return;
    QSocketNotifier *notifier = found->notifier;
    notifier->setEnabled(false);
    notifier->disconnect();
    notifier->deleteLater();
    connections.erase(found);
    ::close(fd);
}

// The socket file can vanish under a running server (a cleaner of /tmp, a
// careless command); without it nobody reaches us, so we listen again.
void MessageServer::Endpoint::checkStillListening() {
    FileId now;
    if (listenFd >= 0 && socketFileId(path, now) && now == fileId)
        return;
    if (listenFd >= 0)
        WriteErrorLogQuietly(LogPlace::SocketListen,
                             LogMessage::ListeningStopped.arg(
                                 path + QStringLiteral(": the socket file is gone or replaced")));
    const QString socketPath = path;
    stop();
    watch.start(); // keep trying while the place is taken
    QString error;
    if (MessageServer::checkPlace(socketPath, error) && removeStaleSocket(socketPath, error) &&
        start(socketPath, error)) {
        watch.stop();
        restartFailureLogged = false;
        return;
    }
    if (!restartFailureLogged)
        WriteErrorLogQuietly(LogPlace::SocketListen, error);
    restartFailureLogged = true;
}

MessageServer::MessageServer(QObject *parent) : MessageServer(geteuid(), parent) {}

MessageServer::MessageServer(unsigned allowedUid, QObject *parent)
    : QObject(parent), m_endpoint(std::make_unique<Endpoint>(*this, allowedUid)) {}

MessageServer::~MessageServer() {
    close();
}

bool MessageServer::isListening() const {
    return m_endpoint->listenFd >= 0;
}

bool MessageServer::checkPlace(const QString &socketPath, QString &error) {
    struct stat st {};
    if (lstat(QFile::encodeName(socketPath).constData(), &st) != 0)
        return true; // nothing there
    if (S_ISSOCK(st.st_mode) && st.st_uid == geteuid())
        return true;
    error = socketPath + QStringLiteral(": is %1 of user id %2, not a socket of ours")
                             .arg(FileKindName(st.st_mode))
                             .arg(st.st_uid);
    return false;
}

bool MessageServer::listen(const QString &socketPath, QString &error) {
    close();
    // Connecting is safe once the place holds nothing but a socket of ours.
    bool started = checkPlace(socketPath, error);
    if (started && SomeoneListensOn(socketPath)) {
        error = socketPath + QStringLiteral(": another program listens there");
        started = false;
    }
    started =
        started && removeStaleSocket(socketPath, error) && m_endpoint->start(socketPath, error);
    if (!started)
        WriteErrorLogQuietly(LogPlace::SocketListen, error);
    return started;
}

void MessageServer::close() {
    m_pending.clear();
    m_endpoint->stop();
}
