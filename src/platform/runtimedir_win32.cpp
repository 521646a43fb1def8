// Builds only with Qt for Windows. The mutex and the message window are
// objects of the session, not files, so the runtime folder only gives them
// names; it is the user's own temporary folder, which others cannot enter.
#include "platform/runtimedir.h"

#include <QDir>
#include <QFileInfo>

QString RuntimeDirPath() {
    return QDir::tempPath() + QStringLiteral("/zentrel");
}

bool EnsurePrivateDir(const QString &path, QString &error) {
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir()) {
        error = path + QStringLiteral(": not a folder");
        return false;
    }
    return true;
}
