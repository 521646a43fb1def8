// Builds only with Qt for Windows.
#include "platform/filecommit.h"

#include "platform/win32/filereplace.h"

#include <QDir>

const char *TextFileLineEnd() {
    return "\r\n";
}

bool SyncFileOwnerOnly(int fd) {
    std::string ignored;
    return FlushWin32File(fd, ignored);
}

// rename() does not replace an existing file on Windows; MoveFileExW does.
bool MoveFileIntoPlace(const QString &from, const QString &to) {
    std::string ignored;
    return MoveWin32FileIntoPlace(QDir::toNativeSeparators(from).toStdWString(),
                                  QDir::toNativeSeparators(to).toStdWString(), ignored);
}
