#include "platform/instancelock.h"
#include "support/otheruser.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Outcome = InstanceLock::Outcome;

class InstanceLockTest : public ::testing::Test {
protected:
    Outcome acquire(InstanceLock &lock, bool onlyInstance) {
        QString error;
        const Outcome outcome = lock.acquire(path, onlyInstance, error);
        EXPECT_EQ(outcome == Outcome::Failed, !error.isEmpty()) << error.toStdString();
        return outcome;
    }

    QTemporaryDir dir;
    QString path = dir.filePath(InstanceLock::fileName());
};

// Each object stands for one process: flock locks belong to the open file, not the process.
TEST_F(InstanceLockTest, AStartWithoutArgumentIsRefusedWhileAnyInstanceRuns) {
    InstanceLock first, refused, withArgument, later;
    EXPECT_EQ(acquire(first, true), Outcome::Held);
    EXPECT_EQ(acquire(refused, true), Outcome::OtherInstanceRunning);
    EXPECT_EQ(acquire(withArgument, false), Outcome::Held);

    // The first instance ends; the one started with an argument still runs.
    first.release();
    EXPECT_EQ(acquire(later, true), Outcome::OtherInstanceRunning);

    withArgument.release();
    EXPECT_EQ(acquire(later, true), Outcome::Held);
}

TEST_F(InstanceLockTest, TheLockFileIsOwnerOnlyAndALinkInItsPlaceIsRefused) {
    InstanceLock lock;
    ASSERT_EQ(acquire(lock, true), Outcome::Held);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(InstanceLock::fileName(), QStringLiteral("3F8B82CD-8068-44BA-AF5E-7C98EC504203"));

    lock.release();
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")), path));
    EXPECT_EQ(acquire(lock, true), Outcome::Failed);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("elsewhere"))));
}

// A lock file that someone else put in the runtime folder (when it was left
// open) could be held by them to pass for a running instance, which made
// Zentrel end silently. Only an owner-only regular file of ours counts.
TEST_F(InstanceLockTest, RefusesALockFileThatIsNotAnOwnerOnlyFileOfOurs) {
    const QByteArray native = QFile::encodeName(path);
    struct Case {
        const char *what;
        std::function<void()> plant;
        bool give;
        QString reason;
    };
    auto plantFile = [&](mode_t mode) {
        return [&native, mode] {
            const int fd = open(native.constData(), O_CREAT | O_WRONLY, mode);
            fchmod(fd, mode);
            close(fd);
        };
    };
    const Case cases[] = {
        {"open to everybody", plantFile(0666), false,
         QStringLiteral("has mode 0666, more open than 0700")},
        {"another user's", plantFile(0600), true,
         QStringLiteral("belongs to user id 65534, not to user id 0")},
        {"a FIFO", [&] { mkfifo(native.constData(), 0600); }, false,
         QStringLiteral("is a FIFO, not a regular file")},
    };
    for (const Case &c : cases) {
        if (c.give && !OtherUser::Available())
            continue; // needs root, as RefusesALockHeldByAnotherUser
        c.plant();
        if (c.give)
            OtherUser::Give(path);
        InstanceLock lock;
        QString error;
        EXPECT_EQ(lock.acquire(path, true, error), Outcome::Failed) << c.what;
        EXPECT_EQ(error, path + QStringLiteral(": ") + c.reason) << c.what;
        QFile::remove(path);
    }
}

// The attack itself: another user's process holds an exclusive lock on a
// file it planted. It is refused, not taken for a running instance.
TEST_F(InstanceLockTest, RefusesALockHeldByAnotherUser) {
    if (!OtherUser::Available())
        GTEST_SKIP() << OtherUser::SkipReason;
    QProcess holder;
    holder.setProgram(QStringLiteral("setpriv"));
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    holder.setArguments(OtherUser::Command(
        QStringLiteral("/usr/bin/flock"),
        {QStringLiteral("-x"), path, QStringLiteral("-c"), QStringLiteral("echo held; sleep 30")}));
    holder.start();
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    InstanceLock lock;
    QString error;
    EXPECT_EQ(lock.acquire(path, true, error), Outcome::Failed);
    EXPECT_TRUE(error.endsWith(QStringLiteral(": belongs to user id 65534, not to user id 0")))
        << error.toStdString();
    holder.kill();
    holder.waitForFinished();
}

} // namespace
