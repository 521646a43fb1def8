#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Where Zentrel keeps its files. A copy unpacked into a folder of its own
// keeps everything beside the executable ("portable"); an installed copy,
// whose folder it may not write, uses the user's folders instead:
// the settings in the configuration folder, the logs in the state folder and
// UpImages in the data folder (on Windows: %APPDATA%\Zentrel for the
// settings, %LOCALAPPDATA%\Zentrel for the logs and UpImages).
struct UserFolders {
    bool portable = true;
    QString settings; // holds Zentrel.ini
    QString logs;     // holds ZentrelError.log, ZentrelInfo.log, ZentrelAccess.log
    QString data;     // holds UpImages

    QString settingsFile() const;  // settings + "/Zentrel.ini"
    QString pictureFolder() const; // data + "/UpImages"
};

// What the choice depends on.
struct FolderFacts {
    QString programDir;                     // AppDir
    bool programDirFromEnvironment = false; // ZENTREL_APPDIR names it
    bool programDirWritable = false;
    bool portableMarker = false; // the program folder holds a file "portable"
    // The user's base folders ($XDG_CONFIG_HOME, $XDG_STATE_HOME, $XDG_DATA_HOME
    // or their defaults under the home folder; on Windows the roaming and the
    // local application data folders).
    QString configHome, stateHome, dataHome;
    // Where installed programs live: a user who may write there (root, an
    // administrator) still keeps no files of his own there.
    QStringList installFolders = {QStringLiteral("/usr")};
    // Zentrel's folder inside each base folder.
    QString subfolder = QStringLiteral("zentrel");
};

// The platform's part of the facts: the base folders, the install folders and
// the subfolder's name.
struct PlatformFolders {
    QString configHome, stateHome, dataHome;
    QStringList installFolders;
    QString subfolder;
};
PlatformFolders CurrentPlatformFolders();
// Whether this user may create files in dir.
bool FolderWritable(const QString &dir);

// Beside the program when ZENTREL_APPDIR names its folder, when the folder
// holds a file "portable", or when it is writable and not inside one of the
// install folders (compared without regard to letter case, as Windows does);
// in the user's folders, each with the subfolder, otherwise.
UserFolders ChooseUserFolders(const FolderFacts &facts);

// The facts of this process: AppDir, the environment, QStandardPaths.
FolderFacts CurrentFolderFacts();

// The folders in force: the ones fixed by FixUserFolders, or else chosen
// anew from the current facts (so tests that move AppDir are followed).
UserFolders CurrentUserFolders();
// Fixes the choice for the rest of the run (the program does this once at
// start, so that files do not wander when a folder changes its mode).
void FixUserFolders(const std::optional<UserFolders> &folders);

// Creates the folders that do not exist yet, and their missing parents,
// readable and writable by their owner only. Existing folders are left as
// they are. False with error when one cannot be created.
bool PrepareUserFolders(const UserFolders &folders, QString &error);

// The program's start: chooses the folders, prepares them and fixes the
// choice. False with error when a folder could not be created (the choice is
// fixed all the same; writing there will then report its own failures).
bool SettleUserFolders(QString &error);

// Creates path and its missing parents with mode 0700 (owner only).
bool MakePrivatePath(const QString &path, QString &error);
