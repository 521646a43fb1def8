// Windows: the settings roam with the user (%APPDATA%\Zentrel), the logs and
// the pictures stay on this machine (%LOCALAPPDATA%\Zentrel); installed
// programs live in the Program Files folders or, installed for one user, in
// %LOCALAPPDATA%\Programs.
#include "common/userfolders.h"

#include "platform/win32/knownfolders.h"

#include <QDir>
#include <QTemporaryFile>

namespace {

QString folderOf(Win32KnownFolder folder) {
    return QDir::fromNativeSeparators(QString::fromStdWString(Win32KnownFolderPath(folder)));
}

} // namespace

PlatformFolders CurrentPlatformFolders() {
    const QString local = folderOf(Win32KnownFolder::LocalAppData);
    QString userPrograms = folderOf(Win32KnownFolder::UserProgramFiles);
    if (userPrograms.isEmpty() && !local.isEmpty())
        userPrograms = local + QStringLiteral("/Programs");
    return {folderOf(Win32KnownFolder::RoamingAppData),
            local,
            local,
            {folderOf(Win32KnownFolder::ProgramFiles), folderOf(Win32KnownFolder::ProgramFilesX86),
             userPrograms},
            QStringLiteral("Zentrel")};
}

// Qt reads only the read-only attribute here, not who may write; a file
// made and removed again tells.
bool FolderWritable(const QString &dir) {
    QTemporaryFile probe(dir + QStringLiteral("/.zentrel-write-test-XXXXXX"));
    return probe.open();
}
