/*
 * Checks where the runtime folder lies and which paths EnsurePrivateDir accepts as a folder of the
 * user's own. The tests put real folders, a link and a file below a QTemporaryDir, call the
 * function on each and then read the mode bits back from the disk. The folder of another user
 * needs root to set up, so that test skips itself otherwise.
 */
#include "platform/runtimedir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat looks at a link itself instead of its target. The struct starts zeroed, so a path that
// can't be read gives 0 and fails a comparison with 0700.
mode_t modeOf(const QString &path) {
    struct stat st {};
    lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

TEST(RuntimeDir, FollowsXdgRuntimeDirElseTmpWithTheUserId) {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", "/run/user/1234");
    EXPECT_EQ(RuntimeDirPath(), QStringLiteral("/run/user/1234/zentrel"));
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(RuntimeDirPath(), QStringLiteral("/tmp/zentrel-%1").arg(geteuid()));
    // A variable that was unset or empty before the test stays unset after it.
    if (!saved.isEmpty())
        qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(RuntimeDir, CreatesOrNarrowsAPrivateFolderAndRefusesAnythingElse) {
    QTemporaryDir base;
    QString error;
    const QString fresh = base.filePath(QStringLiteral("fresh"));
    ASSERT_TRUE(EnsurePrivateDir(fresh, error)) << error.toStdString();
    EXPECT_EQ(modeOf(fresh), 0700u);
    EXPECT_TRUE(EnsurePrivateDir(fresh, error)); // again: nothing to do

    const QString wide = base.filePath(QStringLiteral("wide"));
    QDir().mkdir(wide);
    // The mode given to mkdir is cut down by the umask, while chmod sets 0777 exactly, so the
    // folder really is too open before the call.
    chmod(QFile::encodeName(wide).constData(), 0777);
    ASSERT_TRUE(EnsurePrivateDir(wide, error));
    EXPECT_EQ(modeOf(wide), 0700u);

    // The link leads to a folder that was accepted above, so what is refused here is the link and
    // not its target.
    const QString link = base.filePath(QStringLiteral("link"));
    QFile::link(fresh, link);
    EXPECT_FALSE(EnsurePrivateDir(link, error));

    const QString file = base.filePath(QStringLiteral("file"));
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_FALSE(EnsurePrivateDir(file, error));
    EXPECT_FALSE(EnsurePrivateDir(base.filePath(QStringLiteral("no/such/parent")), error));
}

TEST(RuntimeDir, RefusesAFolderOfAnotherUser) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the folder away";
    QTemporaryDir base;
    const QString planted = base.filePath(QStringLiteral("planted"));
    QDir().mkdir(planted);
    // The folder is otherwise an ordinary one; the owner alone must cause the refusal, and the
    // message must give the owner's id.
    ASSERT_EQ(chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
    QString error;
    EXPECT_FALSE(EnsurePrivateDir(planted, error));
    EXPECT_TRUE(error.contains(QStringLiteral("user id 65534"))) << error.toStdString();
}

} // namespace
