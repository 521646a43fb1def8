/*
 * Checks where settings, logs and pictures go: into the program folder for a portable setup,
 * otherwise into folders below the user's config, state and data homes. Facts about the
 * surroundings are gathered first, a choice is made from them, and the chosen folders are then
 * created if missing. The choice is tested on made-up facts, the other steps on the real
 * environment and temporary folders. Environment variables and fixed folders hold for the whole
 * process, so the tests that change them put them back before checking results.
 */
#include "common/logfile.h"
#include "common/userfolders.h"
#include "support/tempappdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Qt reports the rights of the owner and of the current user as separate flags, so both sets are
// needed for an exact match. Comparing for equality also proves that group and others have no
// rights.
constexpr QFile::Permissions OwnerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner |
                                               QFile::ExeOwner | QFile::ReadUser |
                                               QFile::WriteUser | QFile::ExeUser;
// The same without the execute flags, which a plain log file does not carry.
constexpr QFile::Permissions OwnerOnlyFile =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;

// The three home folders stay the same in every case, so only the four arguments can change the
// choice. The members are filled by position and must follow the order of FolderFacts.
FolderFacts facts(const char *programDir, bool fromEnvironment, bool writable, bool marker) {
    return {QString::fromLatin1(programDir),
            fromEnvironment,
            writable,
            marker,
            QStringLiteral("/home/u/.config"),
            QStringLiteral("/home/u/.local/state"),
            QStringLiteral("/home/u/.local/share")};
}

// A folder that comes from the environment or holds the marker is portable even when it is not
// writable. Without either, it must be writable and must not be /usr or lie below it.
// "/usrlocal/zentrel" is there because a bare comparison with the prefix "/usr" would wrongly take
// it for a system folder.
TEST(UserFolders, ProgramFolderOrTheUsersFolders) {
    struct Case {
        const char *programDir;
        bool fromEnvironment, writable, marker, portable;
    } cases[] = {
        {"/home/u/zentrel", false, true, false, true}, // unpacked into a folder of its own
        {"/usr/bin", false, false, false, false},      // installed
        {"/usr/bin", false, true, false, false},       // installed, run by root
        {"/usr/local/bin", false, true, false, false}, // installed by hand, run by root
        {"/usr", false, true, false, false},
        {"/usrlocal/zentrel", false, true, false, true}, // only /usr itself is the system's
        {"/opt/zentrel", false, false, false, false},    // someone else's folder
        {"/opt/zentrel", false, false, true, true},      // ... marked portable
        {"/usr/bin", false, false, true, true},
        {"/srv/zentrel", true, false, false, true}, // ZENTREL_APPDIR
    };
    for (const Case &c : cases) {
        const UserFolders chosen =
            ChooseUserFolders(facts(c.programDir, c.fromEnvironment, c.writable, c.marker));
        SCOPED_TRACE(c.programDir);
        EXPECT_EQ(chosen.portable, c.portable);
        // A portable setup keeps everything directly in the program folder, while the user's homes
        // each get a subfolder "zentrel", with the pictures one level deeper in "UpImages".
        if (c.portable) {
            EXPECT_EQ(chosen.settings, QString::fromLatin1(c.programDir));
            EXPECT_EQ(chosen.logs, QString::fromLatin1(c.programDir));
            EXPECT_EQ(chosen.data, QString::fromLatin1(c.programDir));
        } else {
            EXPECT_EQ(chosen.settingsFile(), QStringLiteral("/home/u/.config/zentrel/Zentrel.ini"));
            EXPECT_EQ(chosen.logs, QStringLiteral("/home/u/.local/state/zentrel"));
            EXPECT_EQ(chosen.pictureFolder(),
                      QStringLiteral("/home/u/.local/share/zentrel/UpImages"));
        }
    }
}

TEST(UserFolders, CurrentFactsFollowTheEnvironment) {
    QTemporaryDir home;
    const QByteArray oldState = qgetenv("XDG_STATE_HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_STATE_HOME", home.filePath(QStringLiteral("state")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    const FolderFacts withVariables = CurrentFolderFacts();
    qputenv("XDG_STATE_HOME", "relative/state"); // not absolute: ignored
    const FolderFacts withRelative = CurrentFolderFacts();
    // Both snapshots are taken by now, so the checks below no longer depend on the variables.
    qputenv("XDG_STATE_HOME", oldState);
    qputenv("XDG_CONFIG_HOME", oldConfig);

    EXPECT_EQ(withVariables.stateHome, home.filePath(QStringLiteral("state")));
    EXPECT_EQ(withVariables.configHome, home.filePath(QStringLiteral("config")));
    // The relative value counts as if none were given, so the default below the home directory is
    // used.
    EXPECT_EQ(withRelative.stateHome, QDir::homePath() + QStringLiteral("/.local/state"));
}

TEST(UserFolders, AWritableProgramFolderAndAMarkerAreSeen) {
    TempAppDir dir;
    EXPECT_EQ(CurrentFolderFacts().programDir, dir.path());
    EXPECT_TRUE(CurrentFolderFacts().programDirWritable);
    EXPECT_FALSE(CurrentFolderFacts().portableMarker);
    // The temporary QFile closes at the end of the statement and leaves an empty file, so its
    // presence alone is the marker. The facts are gathered anew on each call, which is why the
    // next line already sees it.
    QFile(dir.file(QStringLiteral("portable"))).open(QIODevice::WriteOnly);
    EXPECT_TRUE(CurrentFolderFacts().portableMarker);
    EXPECT_TRUE(CurrentUserFolders().portable);
    EXPECT_EQ(CurrentUserFolders().settingsFile(), dir.file(QStringLiteral("Zentrel.ini")));
}

TEST(UserFolders, PreparingCreatesMissingFoldersForTheOwnerOnly) {
    QTemporaryDir home;
    const QString base = home.path();
    QDir(base).mkpath(QStringLiteral("share")); // exists already: left as it is
    // The value is in hexadecimal, as Qt's flags have one hex digit each for owner, user, group
    // and others. 0x7755 thus means full rights for owner and user, and read and execute for the
    // rest.
    QFile::setPermissions(base + QStringLiteral("/share"), QFile::Permissions(0x7755));
    const UserFolders folders{false, base + QStringLiteral("/config/zentrel"),
                              base + QStringLiteral("/local/state/zentrel"),
                              base + QStringLiteral("/share/zentrel")};
    QString error;
    ASSERT_TRUE(PrepareUserFolders(folders, error)) << error.toStdString();

    // The parents "config" and "local" are in the list because they were missing too, and folders
    // made on the way must be as private as the last one.
    for (const QString &created :
         {folders.settings, base + QStringLiteral("/config"), folders.logs,
          base + QStringLiteral("/local"), folders.data, folders.pictureFolder()}) {
        SCOPED_TRACE(created.toStdString());
        EXPECT_TRUE(QFileInfo(created).isDir());
        EXPECT_EQ(QFileInfo(created).permissions(), OwnerOnlyFolder);
    }
    // The folder that was there before keeps its wider rights, although "zentrel" was created
    // inside it.
    EXPECT_EQ(QFileInfo(base + QStringLiteral("/share")).permissions(), QFile::Permissions(0x7755));
    EXPECT_TRUE(PrepareUserFolders(folders, error)); // a second start finds them
}

TEST(UserFolders, AFolderThatCannotBeCreatedIsNamed) {
    QTemporaryDir home;
    // A plain file takes the name of the parent folder, so "config/zentrel" cannot be created
    // below it.
    QFile(home.filePath(QStringLiteral("config"))).open(QIODevice::WriteOnly); // a file
    const UserFolders folders{false, home.filePath(QStringLiteral("config/zentrel")),
                              home.filePath(QStringLiteral("state")),
                              home.filePath(QStringLiteral("data"))};
    QString error;
    EXPECT_FALSE(PrepareUserFolders(folders, error));
    EXPECT_TRUE(error.contains(home.filePath(QStringLiteral("config")))) << error.toStdString();
}

// Preparing a portable choice succeeds without touching the disk, even when the folder does not
// exist.
TEST(UserFolders, APortableChoiceCreatesNothing) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("not-there"));
    QString error;
    EXPECT_TRUE(PrepareUserFolders({true, missing, missing, missing}, error));
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(UserFolders, FixedFoldersTakeTheLogsAndNewLogsAreOwnerOnly) {
    TempAppDir programDir;
    QTemporaryDir state;
    // Only the log folder differs from the current choice, so a log that ignored the fixed folders
    // would turn up in the program folder.
    UserFolders fixed = CurrentUserFolders();
    fixed.portable = false;
    fixed.logs = state.path();
    FixUserFolders(fixed);
    WriteInfoLog(QStringLiteral("Place"), QStringLiteral("message"));
    WriteErrorLog(QStringLiteral("Place"), QStringLiteral("failure"));
    // Passing nullopt ends the fixing. Without it, later tests in this process would go on using
    // the temporary folder, which is deleted at the end of this test.
    FixUserFolders(std::nullopt);

    EXPECT_FALSE(QFileInfo::exists(programDir.file(QStringLiteral("ZentrelInfo.log"))));
    for (const char *name : {"ZentrelInfo.log", "ZentrelError.log"}) {
        const QFileInfo log(state.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(log.exists()) << name;
        EXPECT_EQ(log.permissions(), OwnerOnlyFile) << name;
    }
    EXPECT_EQ(CurrentUserFolders().logs, programDir.path()); // no longer fixed
}

} // namespace
