/*
 * Checks the string list that a writer shares with readers through a shared memory object. The
 * object holds 32768 bytes: a count at 0, 32 start offsets from 4, 32 byte sizes from 132, then
 * UTF-16 text from 260, with little-endian integers. The tests write through TMMFileStringList and
 * inspect the raw bytes, or plant raw bytes and read them through the class. A reader finds only
 * an object that exists when it opens, so the order in which writer and reader are made matters
 * throughout.
 */
#include "link/mmfilestringlist.h"
#include "platform/sharedmemory.h"
#include "platform/testnames.h"
#include "support/tempappdir.h"

#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Gives each test its own pair of mapping names in place of the default MappingNames, so that it
// does not touch the objects under the default names.
class StringList : public ::testing::Test {
protected:
    StringList() { names = {UniqueShmName("normal"), UniqueShmName("test")}; }
    // A shared memory object outlives the handles to it, so both names are removed here. A test
    // often makes only one of them, hence the ignored errors.
    void TearDown() override {
        QString ignored;
        SharedMemoryObject::unlink(names.normal, ignored);
        SharedMemoryObject::unlink(names.test, ignored);
    }

    // The mapping's bytes as another process sees them.
    QByteArray rawBytes(const QString &name) {
        // Opens the object by name on each call instead of going through a list under test. A
        // missing object gives an empty array, which the test mode test uses to show that a name
        // was never made. The bytes are copied, so a result can be compared with a later one.
        QString error;
        auto object = SharedMemoryObject::openReadOnly(name, error);
        if (!object)
            return {};
        const SharedMemoryView view = object->map(0, object->size(), false);
        return QByteArray(reinterpret_cast<const char *>(view.data()), view.size());
    }
    static qint32 intAt(const QByteArray &bytes, int offset) {
        return qFromLittleEndian<qint32>(bytes.constData() + offset);
    }
    // The start table follows the four-byte count: slot 2 lies at 4 + 4 * 2 = 12.
    static qint32 startAdr(const QByteArray &b, int i) { return intAt(b, 4 + 4 * i); }
    // The size table follows 32 starts of four bytes, 4 + 128 = 132, so slot 1 lies at 136. Sizes
    // count bytes, not characters.
    static qint32 size(const QByteArray &b, int i) { return intAt(b, 132 + 4 * i); }

    TempAppDir appDir;
    MappingNames names;
};

TEST_F(StringList, LayoutAfterAddingAAndBcIsByteExact) {
    // The first flag makes a writer, the second selects test mode; with both false the list is a
    // reader.
    TMMFileStringList writer(true, false, names);
    ASSERT_TRUE(writer.Enabled());
    writer.Add(QStringLiteral("a"));
    writer.Add(QStringLiteral("bc"));

    const QByteArray b = rawBytes(names.normal);
    ASSERT_EQ(b.size(), 32768);
    EXPECT_EQ(intAt(b, 0), 2);
    EXPECT_EQ(startAdr(b, 0), 260);
    EXPECT_EQ(size(b, 0), 2);
    // "a" takes one UTF-16 unit, bytes 260 and 261, so "bc" starts at 262 and, with its four
    // bytes, ends at 266.
    EXPECT_EQ(startAdr(b, 1), 262);
    EXPECT_EQ(size(b, 1), 4);
    // Slot 2 already holds the place where the next text will go, while its size stays 0 and the
    // count leaves it out.
    EXPECT_EQ(startAdr(b, 2), 266);
    for (int i = 2; i < 32; ++i)
        EXPECT_EQ(size(b, i), 0) << i;
    for (int i = 3; i < 32; ++i)
        EXPECT_EQ(startAdr(b, i), 0) << i;
    // The texts follow each other with no terminator; only the size table tells where one ends.
    EXPECT_EQ(b.mid(260, 6), QByteArray("a\0b\0c\0", 6));
    EXPECT_EQ(b.mid(266), QByteArray(32768 - 266, '\0'));

    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(QStringLiteral("/dev/shm") + names.normal).constData(), &st),
              0);
    // Only the owner may read or write the object.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    TMMFileStringList reader(false, false, names);
    EXPECT_EQ(reader.Count(), 2);
    EXPECT_EQ(reader.GetString(0), QStringLiteral("a"));
    EXPECT_EQ(reader.GetString(1), QStringLiteral("bc"));
    // Index 2 is the first one past the count, 31 the last slot of the table. These and -1 give an
    // empty string and leave no error in the log.
    EXPECT_EQ(reader.GetString(2), QString());
    EXPECT_EQ(reader.GetString(31), QString());
    EXPECT_EQ(reader.GetString(-1), QString());
    EXPECT_TRUE(appDir.errorLogLines().isEmpty());
}

TEST_F(StringList, KeepsUtf16TextIntact) {
    TMMFileStringList writer(true, false, names);
    const QString line = QStringLiteral("0,20240101161009,1,石川県能登地方,5弱,𠮷");
    writer.Add(line);
    // Code units travel as they are: a leading byte-order mark and a lone surrogate too.
    const QString raw = QChar(0xFEFF) + QStringLiteral("x") + QChar(0xD800);
    writer.Add(raw);
    TMMFileStringList reader(false, false, names);
    EXPECT_EQ(reader.GetString(0), line);
    // QString::size counts UTF-16 units, so the last character, a surrogate pair, counts as two
    // and takes four bytes.
    EXPECT_EQ(size(rawBytes(names.normal), 0), 2 * line.size());
    EXPECT_EQ(reader.GetString(1), raw);
}

TEST_F(StringList, TheThirtySecondAddAndAnEmptyTextAreRefused) {
    TMMFileStringList writer(true, false, names);
    for (int i = 0; i < 31; ++i)
        writer.Add(QStringLiteral("line %1").arg(i));
    const QByteArray full = rawBytes(names.normal);
    EXPECT_EQ(intAt(full, 0), 31);
    // Texts fill slots 0 to 30 only. The 31st add does not note a next free place in slot 31,
    // unlike the earlier adds, which do so in the slot after theirs.
    EXPECT_EQ(startAdr(full, 31), 0);
    EXPECT_EQ(size(full, 31), 0);

    writer.Add(QStringLiteral("one too many"));
    EXPECT_EQ(rawBytes(names.normal), full);
    EXPECT_EQ(writer.Count(), 31);
    EXPECT_EQ(writer.GetString(30), QStringLiteral("line 30"));

    writer.Clear();
    const QByteArray cleared = rawBytes(names.normal);
    writer.Add(QString());
    EXPECT_EQ(rawBytes(names.normal), cleared);
    EXPECT_EQ(intAt(cleared, 0), 0);
    // Clear puts slot 0 back to the start of the text area, so the next add begins at 260 again.
    EXPECT_EQ(startAdr(cleared, 0), 260);
    EXPECT_EQ(size(cleared, 0), 0);
}

TEST_F(StringList, AddRefusesAStringThatWouldLeaveTheMapping) {
    TMMFileStringList writer(true, false, names);
    // 260 + 2 * 16000 = 32260, then 32260 + 2 * 254 = 32768. The end may equal the mapping size,
    // but one more character would end at 32770.
    writer.Add(QString(16000, QLatin1Char('x'))); // ends at 32260
    writer.Add(QString(254, QLatin1Char('y')));   // ends at 32768 exactly
    EXPECT_EQ(writer.Count(), 2);
    const QByteArray before = rawBytes(names.normal);
    writer.Add(QStringLiteral("z"));
    EXPECT_EQ(rawBytes(names.normal), before);
    EXPECT_EQ(writer.Count(), 2);
    const QStringList errors = appDir.errorLogLines();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("-TMMFileStringList.Add:")))
        << errors[0].toStdString();
}

TEST_F(StringList, AReaderCreatedBeforeTheWriterReadsNothingUntilItReopens) {
    TMMFileStringList reader(false, false, names);
    // A missing object is no error for a reader: it stays enabled, with no mapping and a count of
    // 0.
    EXPECT_TRUE(reader.Enabled());
    EXPECT_FALSE(reader.hasMapping());
    EXPECT_EQ(reader.Count(), 0);

    TMMFileStringList writer(true, false, names);
    writer.Add(QStringLiteral("late"));
    // Reading does not look for a new object by itself; only reopenIfStale does, and it returns
    // true when it has switched to one.
    EXPECT_EQ(reader.Count(), 0);
    EXPECT_EQ(reader.GetString(0), QString());

    EXPECT_TRUE(reader.reopenIfStale());
    EXPECT_EQ(reader.Count(), 1);
    EXPECT_EQ(reader.GetString(0), QStringLiteral("late"));
    EXPECT_FALSE(reader.reopenIfStale()); // the mapping is current: nothing to do
    EXPECT_TRUE(appDir.errorLogLines().isEmpty());
}

// The writer ends and removes the name; a new writer makes a new object.
TEST_F(StringList, AReaderFollowsAWriterThatStartedAgain) {
    TMMFileStringList reader(false, false, names);
    {
        TMMFileStringList writer(true, false, names);
        writer.Add(QStringLiteral("old"));
        reader.reopenIfStale();
        QString error;
        // Unlinking removes only the name. The reader still holds the old object, so its contents
        // remain until it maps another.
        ASSERT_TRUE(SharedMemoryObject::unlink(names.normal, error));
    }
    EXPECT_EQ(reader.GetString(0), QStringLiteral("old")); // last contents stay readable
    EXPECT_FALSE(reader.reopenIfStale());                  // no writer yet

    TMMFileStringList writer(true, false, names);
    writer.Add(QStringLiteral("new"));
    // The name is the same but the object behind it is new, and that is what makes the reader's
    // mapping stale.
    EXPECT_TRUE(reader.reopenIfStale());
    EXPECT_EQ(reader.GetString(0), QStringLiteral("new"));
}

TEST_F(StringList, AddAndClearOnAReaderChangeNothing) {
    TMMFileStringList writer(true, false, names);
    writer.Add(QStringLiteral("a"));
    writer.Add(QStringLiteral("bc"));
    const QByteArray before = rawBytes(names.normal);

    TMMFileStringList reader(false, false, names);
    reader.Add(QStringLiteral("zz"));
    reader.Clear();
    reader.SaveFat();
    EXPECT_EQ(rawBytes(names.normal), before);
    EXPECT_EQ(reader.Count(), 2);
    EXPECT_EQ(reader.GetString(1), QStringLiteral("bc"));
}

TEST_F(StringList, TestModeWritesAndReadsItsOwnMapping) {
    // Not a writer by the first flag, yet test mode lets the same list both add and read.
    TMMFileStringList list(false, true, names);
    ASSERT_TRUE(list.Enabled());
    EXPECT_EQ(list.name(), names.test);
    list.Add(QStringLiteral("first"));
    list.Add(QStringLiteral("second"));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetString(1), QStringLiteral("second"));
    EXPECT_EQ(intAt(rawBytes(names.test), 0), 2);
    EXPECT_TRUE(rawBytes(names.normal).isEmpty()); // the normal name was never made

    // The default names are checked letter by letter, because programs that share the mapping meet
    // only if they use the same name.
    EXPECT_EQ(MappingNames().normal, QStringLiteral("/8C841548-1936-4281-BA7E-23093C290879"));
    EXPECT_EQ(MappingNames().test, QStringLiteral("/8F3A16AF-C1A5-4F20-A910-AFA779FEA3C0"));
}

// Hostile or broken tables, written through a raw writer-mode mapping: the
// reader must never look outside the mapping or the table's slots.
struct HostileCase {
    // One planted table and what a reader must make of it. The text in what also becomes the
    // test's name, so it must differ between cases.
    const char *what;
    qint32 count;
    qint32 start;
    qint32 size;
    int index;
    int expectedCount;
    const char *expected;
};

// Takes the names and the clean-up from StringList and adds the case as a parameter.
class HostileTable : public StringList, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileTable, NeverReadsOutside) {
    const HostileCase c = GetParam();
    QString error;
    auto raw = SharedMemoryObject::create(names.normal, 32768, error);
    ASSERT_TRUE(raw) << error.toStdString();
    {
        const SharedMemoryView view = raw->map(0, 32768, true);
        uchar *p = view.writableData();
        qToLittleEndian<qint32>(c.count, p);
        // All 32 slots get the same start and size. A slot outside the count therefore looks as
        // good as the others, and only the index check can keep its text from being returned.
        for (int i = 0; i < 32; ++i) {
            qToLittleEndian<qint32>(c.start, p + 4 + 4 * i);
            qToLittleEndian<qint32>(c.size, p + 132 + 4 * i);
        }
        const char text[] = {'A', 0, 'B', 0, 'C', 0};
        memcpy(p + 260, text, sizeof text);
        // 32762 + 6 = 32768, so this copy ends on the mapping's last byte.
        memcpy(p + 32762, text, sizeof text);
    }
    TMMFileStringList reader(false, false, names);
    EXPECT_EQ(reader.Count(), c.expectedCount) << c.what;
    EXPECT_EQ(reader.GetString(c.index), QString::fromLatin1(c.expected)) << c.what;
}

// The count is held to 0 to 31: -5 gives 0 and 1000 gives 31. An odd size of 5 yields the two
// whole characters "AB". A range that leaves the mapping, such as 32764 + 6 = 32770, gives an
// empty string, not a shortened one. The last cases aim at 32-bit arithmetic: 0x7FFFFFF0 added to
// itself would wrap to -32 and pass a plain check against the end, and 4 * (1 << 30) would wrap to
// 0 and land on slot 0.
INSTANTIATE_TEST_SUITE_P(
    StringList, HostileTable,
    ::testing::Values(HostileCase{"well-formed", 1, 260, 6, 0, 1, "ABC"},
                      HostileCase{"last bytes of the mapping", 1, 32762, 6, 0, 1, "ABC"},
                      HostileCase{"odd size", 1, 260, 5, 0, 1, "AB"},
                      HostileCase{"negative count", -5, 260, 6, 0, 0, ""},
                      HostileCase{"count above 31", 1000, 260, 6, 30, 31, "ABC"},
                      HostileCase{"slot 31", 1000, 260, 6, 31, 31, ""},
                      HostileCase{"huge index", 1000, 260, 6, 1 << 30, 31, ""},
                      HostileCase{"negative index", 3, 260, 6, -1, 3, ""},
                      HostileCase{"past the end", 1, 32764, 6, 0, 1, ""},
                      HostileCase{"start beyond", 1, 40000, 2, 0, 1, ""},
                      HostileCase{"negative start", 1, -4, 6, 0, 1, ""},
                      HostileCase{"negative size", 1, 260, -2, 0, 1, ""},
                      HostileCase{"overflowing size", 1, 260, 0x7FFFFFFF, 0, 1, ""},
                      HostileCase{"overflowing sum", 1, 0x7FFFFFF0, 0x7FFFFFF0, 0, 1, ""}),
    [](const auto &param) {
        QString name = QString::fromLatin1(param.param.what);
        // GoogleTest takes only letters, digits and underscores in a parameter name, so "odd size"
        // becomes "odd_size".
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        return name.toStdString();
    });

// An object shorter than the mapping size: reading past its end would fault.
TEST_F(StringList, AShortObjectIsNeverReadPastItsEnd) {
    // 100 bytes cannot hold the 260-byte table, so the count reads as 0. In 4096 bytes the table
    // fits, but its text would run from 4000 to 4200: inside the usual 32768 bytes, yet past this
    // object's end.
    for (qsizetype length : {100, 4096}) {
        QString error;
        // Clears away the object of the round before, so that each length starts with a new one.
        SharedMemoryObject::unlink(names.normal, error);
        auto raw = SharedMemoryObject::create(names.normal, length, error);
        ASSERT_TRUE(raw);
        if (length >= 260) {
            const SharedMemoryView view = raw->map(0, 260, true);
            qToLittleEndian<qint32>(1, view.writableData());
            qToLittleEndian<qint32>(4000, view.writableData() + 4);
            qToLittleEndian<qint32>(200, view.writableData() + 132);
        }
        TMMFileStringList reader(false, false, names);
        EXPECT_EQ(reader.Count(), length >= 260 ? 1 : 0);
        EXPECT_EQ(reader.GetString(0), QString());
    }
}

// The writer's process may shrink the object while Zentrel reads it: with
// a mapping, the pages past the new end fault (SIGBUS) and end the program.
// A writer here truncates and refills the object without pause while the
// reader reads on.
TEST_F(StringList, AWriterShrinkingTheObjectCannotCrashTheReader) {
    QString error;
    auto object = SharedMemoryObject::create(names.normal, TMMFileStringList::MappingSize, error);
    ASSERT_TRUE(object) << error.toStdString();
    const QString text = QStringLiteral("record");
    QByteArray entry;
    // Low byte first, then a zero; this holds for the ASCII text used here and gives 12 bytes.
    for (QChar c : text)
        entry += char(c.unicode()) + QByteArray(1, '\0');
    QByteArray table(TMMFileStringList::TableSize, '\0');
    qToLittleEndian<qint32>(1, table.data());
    qToLittleEndian<qint32>(TMMFileStringList::TableSize, table.data() + 4);
    qToLittleEndian<qint32>(qint32(entry.size()), table.data() + 132);

    std::atomic<bool> stop = false;
    std::atomic<long> rounds = 0;
    std::thread writer([&] {
        const int fd = shm_open(names.normal.toLatin1().constData(), O_RDWR, 0);
        while (!stop) {
            // Shrinking to 0 drops the old bytes and growing again brings zeros. The text is
            // written before the table, so within a round the table never points at text still to
            // come. A reader can still take the table from one round and the text from the next,
            // which is how six null characters may be read.
            const bool refilled =
                ftruncate(fd, 0) == 0 && ftruncate(fd, TMMFileStringList::MappingSize) == 0 &&
                pwrite(fd, entry.constData(), size_t(entry.size()), TMMFileStringList::TableSize) ==
                    entry.size() &&
                pwrite(fd, table.constData(), size_t(table.size()), 0) == table.size();
            // Only rounds in which each call succeeded count, so the final check proves that the
            // reader really had a busy writer beside it.
            rounds += refilled ? 1 : 0;
        }
        close(fd);
    });
    TMMFileStringList reader(false, false, names);
    bool onlyWhatWasWritten = true;
    for (int i = 0; i < 20000; ++i) {
        // Either 0 or 1 is right here, depending on the moment, so the call only has to survive.
        reader.Count();
        const QString read = reader.GetString(0);
        // Empty, the text, or the text's place before its bytes arrive.
        onlyWhatWasWritten =
            onlyWhatWasWritten && (read.isEmpty() || read == text || read == QString(6, QChar(0)));
    }
    // The writer loops until it sees this flag, so it must be set before the join.
    stop = true;
    writer.join();
    EXPECT_TRUE(onlyWhatWasWritten);
    EXPECT_GT(rounds.load(), 0);
}

TEST_F(StringList, RefusesAMappingOfAnotherUser) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the object away";
    TMMFileStringList writer(true, false, names);
    writer.Add(QStringLiteral("planted"));
    // The object changes owner before the reader is made, because the reader checks the owner when
    // it maps the object.
    ASSERT_EQ(chown(QFile::encodeName(QStringLiteral("/dev/shm") + names.normal).constData(), 65534,
                    65534),
              0);
    TMMFileStringList reader(false, false, names);
    EXPECT_FALSE(reader.hasMapping());
    EXPECT_EQ(reader.GetString(0), QString());
    const QStringList errors = appDir.errorLogLines();
    // The refusal is logged once, on opening; GetString on the unmapped reader adds nothing.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("-TMMFileStringList.MapFile:")));
}

} // namespace
