/*
 * Opens a path once and makes its decisions about kind, owner, mode and size on that descriptor,
 * so a file swapped in under the same name after the open changes nothing. ReadOwnFile opens, has
 * OwnRegularFileProblem judge the result, compares the size with the limit and only then reads
 * through readAtMost. Each failure becomes a Refused result with its reason, except a path that
 * does not exist, which stays Missing.
 */
#include "platform/ownfile.h"
#include "platform/ownfilecheck_posix.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Pads to three octal digits after a leading 0: mode 0644 gives "0644", mode 07 gives "0007".
QString octal(unsigned mode) {
    return QStringLiteral("0%1").arg(mode, 3, 8, QLatin1Char('0'));
}

// Closes the descriptor on every return path of ReadOwnFile; a copy would close the same number
// twice, so keep it a plain local.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

OwnFileRead refused(const QString &error) {
    return {OwnFileStatus::Refused, {}, error};
}

// At most limit + 1 bytes, so that a file that grows while we read is noticed.
bool readAtMost(int fd, qint64 limit, QByteArray &bytes, QString &error) {
    char buffer[65536];
    for (;;) {
        // With a limit of 10 the first read asks for 11 bytes; once 11 are held, room is 0 and the
        // loop ends with success. The caller sees the excess by the size.
        const qint64 room = limit < 0 ? qint64(sizeof buffer)
                                      : std::min<qint64>(sizeof buffer, limit + 1 - bytes.size());
        if (room <= 0)
            return true;
        const ssize_t n = ::read(fd, buffer, size_t(room));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errnoText(errno);
            return false;
        }
        if (n == 0)
            return true;
        bytes.append(buffer, n);
    }
}

} // namespace

QString FileKindName(mode_t mode) {
    if (S_ISREG(mode))
        return QStringLiteral("a regular file");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    return QStringLiteral("a file of unknown kind");
}

QString OwnRegularFileProblem(int fd, const QString &path, unsigned forbiddenModeBits) {
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return path + QStringLiteral(": ") + errnoText(errno);
    if (!S_ISREG(st.st_mode))
        return path + QStringLiteral(": is ") + FileKindName(st.st_mode) +
               QStringLiteral(", not a regular file");
    if (st.st_uid != geteuid())
        return path + QStringLiteral(": belongs to user id %1, not to user id %2")
                          .arg(st.st_uid)
                          .arg(geteuid());
    // Mode 0644 against 077 leaves 044, so the file is refused as "has mode 0644, more open than
    // 0700"; against 022 nothing is left and it passes.
    if ((st.st_mode & forbiddenModeBits) != 0)
        return path + QStringLiteral(": has mode %1, more open than %2")
                          .arg(octal(st.st_mode & 07777), octal(0777 & ~forbiddenModeBits));
    return {};
}

OwnFileRead ReadOwnFile(const QString &path, const OwnFileRules &rules) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    Descriptor file;
    file.fd = ::open(QFile::encodeName(path).constData(),
                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file.fd < 0) {
        // Kept at once, because building the message strings could change errno.
        const int reason = errno;
        if (reason == ENOENT)
            return {};
        // O_NOFOLLOW makes open fail with ELOOP when the last component is a link.
        if (reason == ELOOP)
            return refused(path + QStringLiteral(": is a symbolic link"));
        return refused(path + QStringLiteral(": ") + errnoText(reason));
    }
    const QString problem = OwnRegularFileProblem(file.fd, path, rules.forbiddenModeBits);
    if (!problem.isEmpty())
        return refused(problem);
    struct stat st {};
    fstat(file.fd, &st);
    if (rules.maxBytes >= 0 && st.st_size > rules.maxBytes)
        return refused(path + QStringLiteral(": is %1 bytes, more than the %2 allowed")
                                  .arg(st.st_size)
                                  .arg(rules.maxBytes));
    OwnFileRead result;
    QString error;
    if (!readAtMost(file.fd, rules.maxBytes, result.bytes, error))
        return refused(path + QStringLiteral(": ") + error);
    // The size check above saw only the length at that moment; a file that has grown since shows
    // up here by its extra byte, and the partial content is not handed out.
    if (rules.maxBytes >= 0 && result.bytes.size() > rules.maxBytes)
        return refused(path +
                       QStringLiteral(": is larger than the %1 bytes allowed").arg(rules.maxBytes));
    result.status = OwnFileStatus::Read;
    return result;
}
