/*
 * Decides where settings, logs and pictures live and creates those folders. CurrentFolderFacts
 * gathers what the decision depends on, and ChooseUserFolders turns it into paths without touching
 * the disk. SettleUserFolders stores the choice in a process-wide optional, which
 * CurrentUserFolders then returns instead of choosing again.
 */
#include "common/userfolders.h"

#include "common/appdir.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Empty until a choice is fixed; passing an empty optional to FixUserFolders clears it again.
std::optional<UserFolders> &fixedFolders() {
    static std::optional<UserFolders> folders;
    return folders;
}

bool isInside(const QString &dir, const QStringList &folders) {
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        // The added slash limits the match to whole folder names: "/usr/bin" is inside "/usr", but
        // "/usrlocal" is not.
        if (dir.compare(folder, Qt::CaseInsensitive) == 0 ||
            dir.startsWith(folder + QLatin1Char('/'), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

QString UserFolders::settingsFile() const {
    return settings + QStringLiteral("/Zentrel.ini");
}

QString UserFolders::pictureFolder() const {
    return data + QStringLiteral("/UpImages");
}

UserFolders ChooseUserFolders(const FolderFacts &facts) {
    // The environment variable or the marker file is enough alone, even inside an install folder;
    // being writable counts only outside them.
    const bool portable =
        facts.programDirFromEnvironment || facts.portableMarker ||
        (facts.programDirWritable && !isInside(facts.programDir, facts.installFolders));
    if (portable)
        return {true, facts.programDir, facts.programDir, facts.programDir};
    const auto inside = [&facts](const QString &base) {
        return base + QLatin1Char('/') + facts.subfolder;
    };
    return {false, inside(facts.configHome), inside(facts.stateHome), inside(facts.dataHome)};
}

FolderFacts CurrentFolderFacts() {
    FolderFacts facts;
    facts.programDir = AppDir();
    facts.programDirFromEnvironment = !qEnvironmentVariableIsEmpty("ZENTREL_APPDIR");
    facts.programDirWritable = FolderWritable(facts.programDir);
    facts.portableMarker = QFileInfo::exists(facts.programDir + QStringLiteral("/portable"));
    const PlatformFolders platform = CurrentPlatformFolders();
    facts.configHome = platform.configHome;
    facts.stateHome = platform.stateHome;
    facts.dataHome = platform.dataHome;
    facts.installFolders = platform.installFolders;
    facts.subfolder = platform.subfolder;
    return facts;
}

UserFolders CurrentUserFolders() {
    if (fixedFolders())
        return *fixedFolders();
    return ChooseUserFolders(CurrentFolderFacts());
}

void FixUserFolders(const std::optional<UserFolders> &folders) {
    fixedFolders() = folders;
}

bool MakePrivatePath(const QString &path, QString &error) {
    // Cleaning drops a trailing slash, which would otherwise make path() return the folder itself
    // rather than its parent.
    const QString clean = QDir::cleanPath(path);
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    // Parents are made first, as mkdir creates one level only. The recursion ends at an existing
    // folder or at a root, which is its own parent, and error names the folder that failed.
    if (parent != clean && !MakePrivatePath(parent, error))
        return false;
    if (QDir().mkdir(clean, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return true;
    error = QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(clean));
    return false;
}

bool PrepareUserFolders(const UserFolders &folders, QString &error) {
    // A portable copy uses the program's own folder, so nothing is created here, not even the
    // picture folder.
    if (folders.portable)
        return true;
    for (const QString &folder :
         {folders.settings, folders.logs, folders.data, folders.pictureFolder()}) {
        if (!MakePrivatePath(folder, error))
            return false;
    }
    return true;
}

bool SettleUserFolders(QString &error) {
    const UserFolders folders = ChooseUserFolders(CurrentFolderFacts());
    // Fixed before the folders are created, so the choice holds even when creating them fails.
    FixUserFolders(folders);
    return PrepareUserFolders(folders, error);
}
