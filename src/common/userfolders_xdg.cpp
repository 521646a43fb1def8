// The user's folders of the XDG base directory specification.
#include "common/userfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// $XDG_STATE_HOME, or ~/.local/state; a relative value does not count.
QString stateHome() {
    const QString fromEnv = qEnvironmentVariable("XDG_STATE_HOME");
    if (QDir::isAbsolutePath(fromEnv))
        return QDir::cleanPath(fromEnv);
    return QDir::homePath() + QStringLiteral("/.local/state");
}

} // namespace

PlatformFolders CurrentPlatformFolders() {
    return {QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
            stateHome(),
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
            {QStringLiteral("/usr")},
            QStringLiteral("zentrel")};
}

bool FolderWritable(const QString &dir) {
    const QFileInfo info(dir);
    return info.isDir() && info.isWritable();
}
