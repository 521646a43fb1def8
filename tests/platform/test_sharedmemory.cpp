#include "platform/sharedmemory.h"
#include "platform/testnames.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SharedMemory : public ::testing::Test {
protected:
    void TearDown() override {
        QString ignored;
        SharedMemoryObject::Unlink(name, ignored);
    }
    QString devShmPath() const { return QStringLiteral("/dev/shm") + name; }

    QString name = UniqueShmName("shm");
};

TEST_F(SharedMemory, WriterCreatesAnOwnerOnlyObjectThatAReaderSees) {
    QString error;
    auto writer = SharedMemoryObject::Create(name, 32768, error);
    ASSERT_TRUE(writer) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(devShmPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32768);

    {
        SharedMemoryView view = writer->Map(4000, 5, true);
        ASSERT_TRUE(view.WritableData());
        memcpy(view.WritableData(), "hello", 5);
    }
    auto reader = SharedMemoryObject::OpenReadOnly(name, error);
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->IsWritable());
    SharedMemoryView view = reader->Map(4000, 5, false);
    ASSERT_TRUE(view.IsValid());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(view.Data()), 5), "hello");
    EXPECT_EQ(view.WritableData(), nullptr);
}

TEST_F(SharedMemory, AWriterOfAnExistingObjectGetsTheSameOne) {
    QString error;
    auto first = SharedMemoryObject::Create(name, 32768, error);
    memcpy(first->Map(0, 4, true).WritableData(), "keep", 4);
    auto second = SharedMemoryObject::Create(name, 32768, error);
    ASSERT_TRUE(second);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(second->Map(0, 4, false).Data()), 4),
              "keep");
}

TEST_F(SharedMemory, RefusesViewsOutsideTheObjectAndWritableViewsOfAReader) {
    QString error;
    auto writer = SharedMemoryObject::Create(name, 8192, error);
    auto reader = SharedMemoryObject::OpenReadOnly(name, error);
    ASSERT_TRUE(writer && reader);
    struct Case {
        qsizetype offset, length;
        bool valid;
    };
    for (const Case &c :
         {Case{0, 8192, true}, Case{8191, 1, true}, Case{4097, 100, true}, Case{0, 8193, false},
          Case{8192, 1, false}, Case{-1, 10, false}, Case{10, 0, false}, Case{10, -5, false}}) {
        EXPECT_EQ(reader->Map(c.offset, c.length, false).IsValid(), c.valid)
            << c.offset << "+" << c.length;
    }
    EXPECT_FALSE(reader->Map(0, 260, true).IsValid());
    EXPECT_TRUE(writer->Map(0, 260, true).IsValid());
}

TEST_F(SharedMemory, AMissingObjectIsNoErrorAndARemovedNameIsNoticed) {
    QString error = QStringLiteral("untouched");
    EXPECT_FALSE(SharedMemoryObject::OpenReadOnly(name, error));
    EXPECT_TRUE(error.isEmpty());

    auto writer = SharedMemoryObject::Create(name, 4096, error);
    auto reader = SharedMemoryObject::OpenReadOnly(name, error);
    EXPECT_FALSE(reader->NameRemoved());
    ASSERT_TRUE(SharedMemoryObject::Unlink(name, error));
    EXPECT_TRUE(reader->NameRemoved());
    EXPECT_TRUE(reader->Map(0, 4096, false).IsValid()); // the holder keeps the object
    EXPECT_FALSE(SharedMemoryObject::Unlink(name, error));
}

TEST_F(SharedMemory, RefusesAnObjectOfAnotherUser) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the object away";
    QString error;
    auto writer = SharedMemoryObject::Create(name, 4096, error);
    ASSERT_EQ(chown(QFile::encodeName(devShmPath()).constData(), 65534, 65534), 0);
    EXPECT_FALSE(SharedMemoryObject::OpenReadOnly(name, error));
    EXPECT_TRUE(error.contains(QStringLiteral("user id 65534"))) << error.toStdString();
    EXPECT_FALSE(SharedMemoryObject::Create(name, 4096, error));
}

} // namespace
