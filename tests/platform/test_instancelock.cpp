#include "platform/instancelock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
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

} // namespace
