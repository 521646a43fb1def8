#include "common/userfolders.h"

#include "common/appdir.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString SubfolderName = QStringLiteral("zentrel");

std::optional<UserFolders> &fixedFolders() {
    static std::optional<UserFolders> folders;
    return folders;
}

bool isSystemFolder(const QString &dir) {
    return dir == QLatin1String("/usr") || dir.startsWith(QLatin1String("/usr/"));
}

// $XDG_STATE_HOME, or ~/.local/state; a relative value does not count.
QString stateHome() {
    const QString fromEnv = qEnvironmentVariable("XDG_STATE_HOME");
    if (QDir::isAbsolutePath(fromEnv))
        return QDir::cleanPath(fromEnv);
    return QDir::homePath() + QStringLiteral("/.local/state");
}

} // namespace

QString UserFolders::settingsFile() const {
    return settings + QStringLiteral("/Zentrel.ini");
}

QString UserFolders::pictureFolder() const {
    return data + QStringLiteral("/UpImages");
}

UserFolders ChooseUserFolders(const FolderFacts &facts) {
    const bool portable = facts.programDirFromEnvironment || facts.portableMarker ||
                          (facts.programDirWritable && !isSystemFolder(facts.programDir));
    if (portable)
        return {true, facts.programDir, facts.programDir, facts.programDir};
    const auto inside = [](const QString &base) { return base + QLatin1Char('/') + SubfolderName; };
    return {false, inside(facts.configHome), inside(facts.stateHome), inside(facts.dataHome)};
}

FolderFacts CurrentFolderFacts() {
    FolderFacts facts;
    facts.programDir = AppDir();
    facts.programDirFromEnvironment = !qEnvironmentVariableIsEmpty("ZENTREL_APPDIR");
    const QFileInfo dir(facts.programDir);
    facts.programDirWritable = dir.isDir() && dir.isWritable();
    facts.portableMarker = QFileInfo::exists(facts.programDir + QStringLiteral("/portable"));
    facts.configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    facts.stateHome = stateHome();
    facts.dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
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
    const QString clean = QDir::cleanPath(path);
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !MakePrivatePath(parent, error))
        return false;
    if (QDir().mkdir(clean, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return true;
    error = QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(clean));
    return false;
}

bool PrepareUserFolders(const UserFolders &folders, QString &error) {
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
    FixUserFolders(folders);
    return PrepareUserFolders(folders, error);
}
