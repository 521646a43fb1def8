/*
 * Exercises ReadOwnFile, which returns a status, the bytes and an error text for a path under
 * given rules. Each test plants something in a temporary folder, reads it and checks those three
 * results against each other: content comes only with Read, an explanation only with Refused. The
 * table-driven test covers file type, mode and size; the last one covers ownership and needs
 * another user id to give the file to.
 */
#include "platform/ownfile.h"
#include "support/otheruser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class OwnFile : public ::testing::Test {
protected:
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }

    // The mode is set by chmod after closing, because the mode a new file gets on creation depends
    // on the umask. A failed ASSERT here leaves only this helper, not the calling test.
    void write(const QString &file, const QByteArray &bytes, mode_t mode = 0600) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        ASSERT_EQ(chmod(QFile::encodeName(file).constData(), mode), 0);
    }

    QTemporaryDir dir;
};

TEST_F(OwnFile, ReadsAnOwnRegularFileAndCallsANameWithNothingThereMissing) {
    write(path("own"), "settings");
    const OwnFileRead read = ReadOwnFile(path("own"), {});
    EXPECT_EQ(read.status, OwnFileStatus::Read);
    EXPECT_EQ(read.bytes, "settings");
    EXPECT_TRUE(read.error.isEmpty());

    // Missing carries no error text, so a caller has to look at the status to tell it from
    // success.
    const OwnFileRead missing = ReadOwnFile(path("nothing"), {});
    EXPECT_EQ(missing.status, OwnFileStatus::Missing);
    EXPECT_TRUE(missing.error.isEmpty());
}

// Whatever a careless or hostile user leaves under the name is refused at
// once, with what was found; a FIFO that nobody writes to would otherwise
// block the open for ever.
TEST_F(OwnFile, RefusesWhatIsNotAnOwnRegularFileWithoutBlocking) {
    write(path("target"), "elsewhere");
    struct Case {
        const char *what;
        std::function<void(const QString &)> plant;
        OwnFileRules rules;
        const char *reason;
    };
    // The mode named in a reason is 0777 without the forbidden bits. With 022 that is 0755, and
    // 0664 & 022 leaves 020, the group write bit, so the file is refused.
    const Case cases[] = {
        {"FIFO",
         [](const QString &p) { mkfifo(QFile::encodeName(p).constData(), 0600); },
         {},
         "is a FIFO, not a regular file"},
        {"link to a file elsewhere",
         [&](const QString &p) { QFile::link(path("target"), p); },
         {},
         "is a symbolic link"},
        {"link to /dev/zero",
         [](const QString &p) { QFile::link(QStringLiteral("/dev/zero"), p); },
         {},
         "is a symbolic link"},
        {"folder",
         [](const QString &p) { QDir().mkdir(p); },
         {},
         "is a folder, not a regular file"},
        {"group may read, owner only wanted",
         [&](const QString &p) { write(p, "x", 0640); },
         {},
         "has mode 0640, more open than 0700"},
        {"group may write",
         [&](const QString &p) { write(p, "x", 0664); },
         {.forbiddenModeBits = 022},
         "has mode 0664, more open than 0755"},
        {"larger than the limit",
         [&](const QString &p) { write(p, QByteArray(101, 'x')); },
         {.maxBytes = 100},
         "is 101 bytes, more than the 100 allowed"},
        {"100 MB, never read",
         [&](const QString &p) {
             // Resizing an empty file gives it the full length without the test having to write
             // 100 MB.
             write(p, {});
             QFile(p).resize(100 * 1000 * 1000);
         },
         {.maxBytes = 1024 * 1024},
         "is 100000000 bytes, more than the 1048576 allowed"},
    };
    int n = 0;
    for (const Case &c : cases) {
        // A fresh name per case (case1, case2 and so on), since mkfifo, mkdir and link fail on a
        // name already taken.
        const QString file = dir.filePath(QStringLiteral("case%1").arg(++n));
        c.plant(file);
        const OwnFileRead read = ReadOwnFile(file, c.rules);
        EXPECT_EQ(read.status, OwnFileStatus::Refused) << c.what;
        EXPECT_TRUE(read.bytes.isEmpty()) << c.what;
        EXPECT_EQ(read.error, file + QStringLiteral(": ") + QLatin1String(c.reason)) << c.what;
    }
    // An open mode the rules allow is read.
    write(path("readable"), "x", 0644);
    // 0644 & 022 is 0: reading by others is not forbidden under these rules, only writing.
    EXPECT_EQ(ReadOwnFile(path("readable"), {.forbiddenModeBits = 022}).status,
              OwnFileStatus::Read);
}

TEST_F(OwnFile, RefusesAFileOfAnotherUser) {
    if (!OtherUser::Available())
        GTEST_SKIP() << OtherUser::SkipReason;
    write(path("theirs"), "planted");
    // The file was written with mode 0600, so its owner is the only thing left to object to.
    ASSERT_TRUE(OtherUser::Give(path("theirs")));
    const OwnFileRead read = ReadOwnFile(path("theirs"), {});
    EXPECT_EQ(read.status, OwnFileStatus::Refused);
    EXPECT_EQ(read.error, path("theirs") + QStringLiteral(": belongs to user id 65534, not to user "
                                                          "id %1")
                                               .arg(geteuid()));
}

} // namespace
