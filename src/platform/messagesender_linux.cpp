/*
 * Opens a Unix stream socket for each call, writes the given bytes and closes it again. Frames are
 * encoded into one buffer and then take the same path as raw bytes, while the listening test
 * merely connects and closes.
 */
#include "platform/messagesender.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString errnoText(const QString &path, int error) {
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

// A connected socket, or -1 with the reason.
int connectTo(const QString &socketPath, QString &error) {
    const QByteArray native = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The comparison keeps one byte for the ending zero, which the zeroed address already holds:
    // with the 108 bytes Linux gives sun_path, 107 is the longest path.
    if (native.size() >= qsizetype(sizeof(address.sun_path))) {
        error = socketPath + QStringLiteral(": path too long for a socket");
        return -1;
    }
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = errnoText(socketPath, errno);
        return -1;
    }
    if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        // The reason is taken before close, which may change errno.
        error = errnoText(socketPath, errno);
        close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const QByteArray &bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        // One send may take only part of the bytes, so the loop goes on from done. MSG_NOSIGNAL
        // makes a vanished peer an error here instead of a SIGPIPE, which by default ends the
        // process.
        const ssize_t n =
            send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

bool SendLinkBytes(const QString &socketPath, const QByteArray &bytes, QString &error) {
    const int fd = connectTo(socketPath, error);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, bytes);
    if (!written)
        error = errnoText(socketPath, errno);
    close(fd);
    return written;
}

bool SendLinkFrames(const QString &socketPath, const std::vector<LinkFrame> &frames,
                    QString &error) {
    QByteArray bytes;
    for (const LinkFrame &frame : frames)
        bytes += EncodeFrame(frame);
    return SendLinkBytes(socketPath, bytes, error);
}

bool SomeoneListensOn(const QString &socketPath) {
    QString ignored;
    const int fd = connectTo(socketPath, ignored);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}
