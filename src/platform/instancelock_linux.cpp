#include "platform/instancelock.h"

#include "platform/ownfilecheck_posix.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString errnoText(const QString &path, int error) {
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

InstanceLock::Outcome InstanceLock::acquire(const QString &lockPath, bool onlyInstance,
                                            QString &error) {
    release();
    // Whoever could plant a file here could also hold a lock on it and so
    // pass for a running instance: only an owner-only file of ours counts.
    const int fd = open(QFile::encodeName(lockPath).constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        error = errno == ELOOP ? lockPath + QStringLiteral(": is a symbolic link")
                               : errnoText(lockPath, errno);
        return Outcome::Failed;
    }
    error = OwnRegularFileProblem(fd, lockPath, 077);
    if (!error.isEmpty()) {
        close(fd);
        return Outcome::Failed;
    }
    // Running instances hold shared locks, so an exclusive one is granted only
    // when none runs. It is then turned into a shared one like theirs.
    if (onlyInstance && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        close(fd);
        if (reason == EWOULDBLOCK)
            return Outcome::OtherInstanceRunning;
        error = errnoText(lockPath, reason);
        return Outcome::Failed;
    }
    if (flock(fd, LOCK_SH | LOCK_NB) != 0) {
        error = errnoText(lockPath, errno);
        close(fd);
        return Outcome::Failed;
    }
    m_fd = fd;
    return Outcome::Held;
}

void InstanceLock::release() {
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}
