/*
 * Picks the runtime folder's path from the environment or the user id, and makes sure that such a
 * folder exists, is ours and is closed to others.
 */
#include "platform/runtimedir.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString RuntimeDirPath() {
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A variable that is set but empty counts as unset; otherwise the folder would land in the
    // root.
    if (!xdg.isEmpty())
        return xdg + QStringLiteral("/zentrel");
    return QStringLiteral("/tmp/zentrel-%1").arg(geteuid());
}

bool EnsurePrivateDir(const QString &path, QString &error) {
    const QByteArray native = QFile::encodeName(path);
    // An existing entry is no failure yet: the checks below decide whether it will do.
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        error = path + QStringLiteral(": ") + errnoText(errno);
        return false;
    }
    // lstat, so that a symbolic link planted under our name is refused, not followed.
    struct stat st {};
    if (lstat(native.constData(), &st) != 0) {
        error = path + QStringLiteral(": ") + errnoText(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = path + QStringLiteral(": not a folder");
        return false;
    }
    if (st.st_uid != geteuid()) {
        error = path + QStringLiteral(": belongs to user id %1").arg(st.st_uid);
        return false;
    }
    // Comes last because chmod follows links: kind and owner must be settled first. Mode 0755
    // leaves 055 and is narrowed; 0700 is left alone.
    if ((st.st_mode & 077) != 0 && chmod(native.constData(), 0700) != 0) {
        error = path + QStringLiteral(": ") + errnoText(errno);
        return false;
    }
    return true;
}
