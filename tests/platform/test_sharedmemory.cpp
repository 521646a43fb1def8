/*
 * Exercises SharedMemoryObject from both ends: a writer creates the object under a name, a reader
 * opens the same name read-only, and both reach the bytes through mapped views or copies. The
 * tests also go past the class to the entry below /dev/shm, where Linux shows such objects as
 * files, to check mode and size or to plant something else there. Each test has a name of its own,
 * which the fixture unlinks at the end.
 */
#include "platform/sharedmemory.h"
#include "platform/testnames.h"
#include "support/otheruser.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SharedMemory : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too. A shared memory object outlives its process until it is
    // unlinked, so without this a broken test would leave one behind. The error is ignored because
    // a test may have removed the name itself.
    void TearDown() override {
        QString ignored;
        SharedMemoryObject::unlink(name, ignored);
    }
    // The name begins with a slash, so joining the two strings gives a full path.
    QString devShmPath() const { return QStringLiteral("/dev/shm") + name; }

    QString name = UniqueShmName("shm");
};

TEST_F(SharedMemory, WriterCreatesAnOwnerOnlyObjectThatAReaderSees) {
    QString error;
    auto writer = SharedMemoryObject::create(name, 32768, error);
    ASSERT_TRUE(writer) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(devShmPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32768);

    {
        // Offset 4000 is not the start of a page, though mmap takes page-aligned offsets only;
        // callers of map need not care. The block ends the writer's view before the reader looks,
        // so the bytes must come from the object itself.
        SharedMemoryView view = writer->map(4000, 5, true);
        ASSERT_TRUE(view.writableData());
        memcpy(view.writableData(), "hello", 5);
    }
    auto reader = SharedMemoryObject::openReadOnly(name, error);
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->isWritable());
    SharedMemoryView view = reader->map(4000, 5, false);
    ASSERT_TRUE(view.isValid());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(view.data()), 5), "hello");
    EXPECT_EQ(view.writableData(), nullptr);
}

TEST_F(SharedMemory, AWriterOfAnExistingObjectGetsTheSameOne) {
    QString error;
    auto first = SharedMemoryObject::create(name, 32768, error);
    // The temporary view lives until the end of the full expression, so the mapping still exists
    // while memcpy writes.
    memcpy(first->map(0, 4, true).writableData(), "keep", 4);
    // Creating again with the same size must neither replace the object nor clear its contents, or
    // a restarted writer would wipe what readers see.
    auto second = SharedMemoryObject::create(name, 32768, error);
    ASSERT_TRUE(second);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(second->map(0, 4, false).data()), 4),
              "keep");
}

TEST_F(SharedMemory, RefusesViewsOutsideTheObjectAndWritableViewsOfAReader) {
    QString error;
    auto writer = SharedMemoryObject::create(name, 8192, error);
    auto reader = SharedMemoryObject::openReadOnly(name, error);
    ASSERT_TRUE(writer && reader);
    struct Case {
        qsizetype offset, length;
        bool valid;
    };
    // The edges of an object of 8192 bytes: 8191 + 1 = 8192 still fits, while 0 + 8193 and 8192 +
    // 1 end one byte past it. 4097 is valid though it is no page start. Empty and negative lengths
    // and a negative offset give an invalid view.
    for (const Case &c :
         {Case{0, 8192, true}, Case{8191, 1, true}, Case{4097, 100, true}, Case{0, 8193, false},
          Case{8192, 1, false}, Case{-1, 10, false}, Case{10, 0, false}, Case{10, -5, false}}) {
        EXPECT_EQ(reader->map(c.offset, c.length, false).isValid(), c.valid)
            << c.offset << "+" << c.length;
    }
    // The same range is asked of both ends, so what fails is the wish to write through a reader.
    EXPECT_FALSE(reader->map(0, 260, true).isValid());
    EXPECT_TRUE(writer->map(0, 260, true).isValid());
}

TEST_F(SharedMemory, AMissingObjectIsNoErrorAndARemovedNameIsNoticed) {
    // The preset text shows that openReadOnly clears the error itself. A null result with an empty
    // error means that no such object exists; a null result with a text means a refusal.
    QString error = QStringLiteral("untouched");
    EXPECT_FALSE(SharedMemoryObject::openReadOnly(name, error));
    EXPECT_TRUE(error.isEmpty());

    auto writer = SharedMemoryObject::create(name, 4096, error);
    auto reader = SharedMemoryObject::openReadOnly(name, error);
    EXPECT_FALSE(reader->nameRemoved());
    ASSERT_TRUE(SharedMemoryObject::unlink(name, error));
    // The reader opened the object before the name went away. It can tell that the name is gone,
    // and so that it holds an object newcomers can't find.
    EXPECT_TRUE(reader->nameRemoved());
    EXPECT_TRUE(reader->map(0, 4096, false).isValid()); // the holder keeps the object
    EXPECT_FALSE(SharedMemoryObject::unlink(name, error));
}

TEST_F(SharedMemory, RefusesAnObjectOfAnotherUser) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the object away";
    QString error;
    auto writer = SharedMemoryObject::create(name, 4096, error);
    // The object is our own in all but its owner. The writer is tested as well because create also
    // opens an object that already exists.
    ASSERT_EQ(chown(QFile::encodeName(devShmPath()).constData(), 65534, 65534), 0);
    EXPECT_FALSE(SharedMemoryObject::openReadOnly(name, error));
    EXPECT_TRUE(error.contains(QStringLiteral("user id 65534"))) << error.toStdString();
    EXPECT_FALSE(SharedMemoryObject::create(name, 4096, error));
}

// /dev/shm is open to every local user. Whatever one of them leaves under
// our name is refused at once by the reader and the writer alike; a FIFO
// used to block the open, and with it Zentrel's start, for ever.
TEST_F(SharedMemory, RefusesWhatAnotherUserLeavesUnderTheNameWithoutBlocking) {
    const QByteArray shmPath = QFile::encodeName(devShmPath());
    const bool given = OtherUser::Available();
    struct Case {
        const char *what;
        std::function<void()> plant;
        QString reason;
    };
    // The first three reasons are the same whoever owns the entry, so its type is judged before
    // its owner. The last entry has both a foreign owner and mode 0644 when it can be given away,
    // and the expected text then names the owner: that check comes before the mode.
    const Case cases[] = {
        {"FIFO", [&] { mkfifo(shmPath.constData(), 0666); },
         QStringLiteral("is a FIFO, not a regular file")},
        {"link to /dev/zero", [&] { symlink("/dev/zero", shmPath.constData()); },
         QStringLiteral("is a symbolic link")},
        {"folder", [&] { mkdir(shmPath.constData(), 0777); },
         QStringLiteral("is a folder, not a regular file")},
        {"object others may read",
         [&] {
             // Made by create and then opened up with chmod, so it is a proper object apart from
             // the read bits for group and others.
             QString ignored;
             SharedMemoryObject::create(name, 4096, ignored);
             chmod(shmPath.constData(), 0644);
         },
         given ? QStringLiteral("belongs to user id 65534, not to user id 0")
               : QStringLiteral("has mode 0644, more open than 0700")},
    };
    for (const Case &c : cases) {
        c.plant();
        if (given)
            OtherUser::Give(devShmPath());
        QString readerError, writerError;
        EXPECT_FALSE(SharedMemoryObject::openReadOnly(name, readerError)) << c.what;
        EXPECT_FALSE(SharedMemoryObject::create(name, 4096, writerError)) << c.what;
        EXPECT_EQ(readerError, devShmPath() + QStringLiteral(": ") + c.reason) << c.what;
        EXPECT_FALSE(writerError.isEmpty()) << c.what;
        // rmdir removes the folder and QFile::remove the other kinds, a link itself and not its
        // target. The call that doesn't fit just fails, and the name is free for the next case.
        QDir().rmdir(devShmPath());
        QFile::remove(devShmPath());
    }
}

// A writer may shrink the object at any time; a copy never reaches past its end.
TEST_F(SharedMemory, ACopyIsBoundedByThePresentSize) {
    QString error;
    auto writer = SharedMemoryObject::create(name, 8192, error);
    auto reader = SharedMemoryObject::openReadOnly(name, error);
    ASSERT_TRUE(writer && reader);
    memcpy(writer->map(4000, 5, true).writableData(), "hello", 5);
    EXPECT_EQ(reader->read(4000, 5), "hello");
    // Of the ten bytes asked for, only 8190 and 8191 exist, so two come back. A start past the end
    // or below zero gives an empty array.
    EXPECT_EQ(reader->read(8190, 10).size(), 2);
    EXPECT_TRUE(reader->read(9000, 10).isEmpty());
    EXPECT_TRUE(reader->read(-1, 10).isEmpty());

    // A second descriptor shrinks the object behind the backs of both ends. At 4002 bytes, only
    // 4000 and 4001 are left of "hello", so read gives "he" and map refuses 4000 + 5 = 4005. Both
    // must therefore go by the present size and not by the one seen at opening.
    const int fd = shm_open(name.toLatin1().constData(), O_RDWR, 0);
    ASSERT_EQ(ftruncate(fd, 4002), 0);
    close(fd);
    EXPECT_EQ(reader->read(4000, 5), "he");
    EXPECT_FALSE(reader->map(4000, 5, false).isValid());
}

} // namespace
