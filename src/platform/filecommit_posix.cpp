/*
 * Does the file steps with POSIX calls: fsync, then fchmod on the descriptor, and rename, which
 * replaces an existing target.
 */
#include "platform/filecommit.h"

#include <QFile>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

const char *TextFileLineEnd() {
    return "\n";
}

bool SyncFileOwnerOnly(int fd) {
    return ::fsync(fd) == 0 && ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
}

bool MoveFileIntoPlace(const QString &from, const QString &to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}
