#pragma once

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Local stream sockets as a test's peer uses them, without the code under test.

inline sockaddr_un UnixSocketAddress(const QString &path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(),
                std::min(size_t(native.size()), sizeof address.sun_path - 1));
    return address;
}

// Connects fd to path; false on failure.
inline bool ConnectUnixSocket(int fd, const QString &path) {
    const sockaddr_un address = UnixSocketAddress(path);
    return ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
}

// A new socket connected to path, or -1.
inline int ConnectedUnixSocket(const QString &path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && !ConnectUnixSocket(fd, path)) {
        close(fd);
        return -1;
    }
    return fd;
}

// A socket file at path that nobody listens on, as a run that ended leaves it.
inline void LeaveStaleSocket(const QString &path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = UnixSocketAddress(path);
    ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    close(fd);
}
