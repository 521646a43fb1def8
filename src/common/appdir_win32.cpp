/*
 * Turns the system's backslashes into the forward slashes that AppFilePath joins with.
 */
#include "common/appdir.h"

#include "platform/win32/programfolder.h"

#include <QDir>

QString ExecutableDirFromSystem() {
    return QDir::fromNativeSeparators(QString::fromStdWString(Win32ExecutableFolder()));
}
