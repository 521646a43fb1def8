/*
 * Checks how Zentrel's settings file is read, changed in memory and written back. The first tests
 * work on bytes alone through fromBytes() and toBytes(): lookup, number forms, order of lines,
 * refused characters and byte order marks. The later ones use files in a temporary folder, where a
 * file must pass checks of its kind, owner, mode, size and text before it is read. A file that
 * fails them reads as empty, and updateFile() then writes to a second file beside it, so the
 * stored one survives.
 */
#include "common/error.h"
#include "platform/inifile.h"
#include "support/otheruser.h"
#include "support/tempappdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Holds the awkward forms on purpose: a key before any section, blanks around names and values, a
// line without "=", a repeated key and mixed line ends. The reading and the writing test both use
// it, so a change here affects both.
const char *const SampleText = "; settings\n"
                               "stray=ignored before any section\n"
                               "[MainForm]\n"
                               "  Left = 300 \n"
                               "Top=0x0C\n"
                               "ConMagValue=abc\n"
                               "ConEnabled=2\n"
                               "no equals sign here\n"
                               "\n"
                               "[ Contents ]\r\n"
                               "Body=[a],報番号,\r\n"
                               "Body=second wins nothing\r\n";

TEST(IniFile, ReadsSectionsKeysAndTypes) {
    const IniFile ini = IniFile::fromBytes(SampleText);
    // Section and key names match whatever their letter case, and the blanks around the key and
    // the value are dropped.
    EXPECT_EQ(ini.readInteger("mainform", "LEFT", 200), 300);
    EXPECT_EQ(ini.readInteger("MainForm", "Top", 200), 12);
    // "abc" is no number, so the default 10 comes back.
    EXPECT_EQ(ini.readInteger("MainForm", "ConMagValue", 10), 10);
    // A number other than 0, here 2, counts as true.
    EXPECT_TRUE(ini.readBool("MainForm", "ConEnabled", false));
    EXPECT_FALSE(ini.readBool("MainForm", "Missing", false));
    EXPECT_TRUE(ini.readBool("MainForm", "Missing", true));
    // Of two lines with the same key the first one wins. The comma at the end belongs to the
    // value, but the carriage return does not.
    EXPECT_EQ(ini.readString("contents", "body", "x"), QStringLiteral("[a],報番号,"));
    EXPECT_EQ(ini.readString("Contents", "Missing", "def"), QStringLiteral("def"));
    // The stray key stands before the first section and is not taken into the one that follows.
    EXPECT_EQ(ini.readString("MainForm", "stray", "none"), QStringLiteral("none"));
    EXPECT_EQ(ini.readString("MainForm", "no equals sign here", "none"), QStringLiteral("none"));
}

TEST(IniFile, IntegerForms) {
    struct Case {
        const char *value;
        // 7 is the default passed below, so it marks a value that is not accepted as an integer.
        // 0xFFFFFFFF fills 32 bits and reads as -1, while 99999999999 does not fit and gives the
        // default.
        int expected;
    } cases[] = {{"12", 12}, {"-3", -3},  {"0x0C", 12}, {"0XfF", 255}, {"0xFFFFFFFF", -1},
                 {"0x", 7},  {"0x1G", 7}, {"1.5", 7},   {"", 7},       {"99999999999", 7}};
    for (const auto &c : cases) {
        // Starts with no section at all; writeString() creates both the section and the key.
        IniFile ini = IniFile::fromBytes({});
        ini.writeString("S", "K", QString::fromLatin1(c.value));
        EXPECT_EQ(ini.readInteger("S", "K", 7), c.expected) << c.value;
    }
}

TEST(IniFile, WritingKeepsOrderAndAppendsNewKeys) {
    IniFile ini = IniFile::fromBytes(SampleText);
    // The existing line is found in spite of the letter case and keeps its place. The key takes
    // the new spelling, while the section keeps its old one.
    ini.writeBool("MAINFORM", "conenabled", true);
    ini.writeInteger("MainForm", "NewKey", 5);
    ini.writeString("Extra", "A", "b");
    // Comments and lines before the first section are not written back, and blanks around names
    // and values are gone. A line without "=" and the repeated Body both stay. New keys go to the
    // end of their section, new sections to the end of the file, and an empty line closes each
    // section.
    EXPECT_EQ(QString::fromUtf8(ini.toBytes()),
              QStringLiteral("[MainForm]\nLeft=300\nTop=0x0C\nConMagValue=abc\nconenabled=1\n"
                             "no equals sign here\nNewKey=5\n\n"
                             "[Contents]\nBody=[a],報番号,\nBody=second wins nothing\n\n"
                             "[Extra]\nA=b\n\n"));
}

// No caller can break the file: a section, key or value with a control
// character is refused, the key keeps its value and the file its lines.
TEST(IniFile, RefusesToWriteAControlCharacterAndKeepsTheStoredValue) {
    TempAppDir dir;
    struct Case {
        const char *name;
        QString section, key, value;
    };
    const QString did = QStringLiteral("did:plc:zentrelstandin00000001");
    // The first case would add a section of its own if the line break got through. The last one
    // holds half a character, which has no valid UTF-8 form.
    const Case cases[] = {
        {"a line break", "Bluesky", "Did", did + QStringLiteral("\n[Posting]\nStaleAfter=5")},
        {"a carriage return", "Bluesky", "Did", did + QStringLiteral("\r[Junk]")},
        {"a NUL", "Bluesky", "Did", did + QChar(0)},
        {"an escape", "Mastodon", "Account", QStringLiteral("@zen\x1b[2J")},
        {"a tab", "Misskey", "Account", QStringLiteral("@zen\tx")},
        {"a C1 control", "Misskey", "Account", QStringLiteral("@zen") + QChar(0x85)},
        {"a line separator", "Mastodon", "ClientId", QStringLiteral("id") + QChar(0x2028)},
        {"a key with a line break", "Bluesky", "Did\n[Junk]\nX", did},
        {"a section with a line break", "Bluesky]\n[Junk", "Did", did},
        {"half a surrogate pair", "Mastodon", "Account", QStringLiteral("@zen") + QChar(0xD83D)},
    };
    IniFile ini = IniFile::fromBytes("[Bluesky]\nDid=" + did.toUtf8() +
                                     "\n[Mastodon]\nAccount=@zen\nClientId=id\n"
                                     "[Misskey]\nAccount=@zen\n");
    // Taken once before the loop: as no case may change anything, the same bytes must hold after
    // each of them.
    const QByteArray before = ini.toBytes();
    for (const Case &c : cases) {
        // The log grows from case to case, so the lines already there are counted and skipped
        // below.
        const qsizetype errors = dir.errorLogLines().size();
        EXPECT_FALSE(ini.writeString(c.section, c.key, c.value)) << c.name;
        EXPECT_EQ(ini.toBytes(), before) << c.name;
        const QStringList lines = dir.errorLogLines().mid(errors);
        // This has to stop the test, because lines[0] is read next.
        ASSERT_EQ(lines.size(), 1) << c.name;
        EXPECT_TRUE(lines[0].contains(QStringLiteral("-IniFile.WriteString:["))) << c.name;
        EXPECT_TRUE(lines[0].contains(QStringLiteral("the stored value is kept"))) << c.name;
    }
    EXPECT_EQ(ini.readString("Bluesky", "Did", {}), did);
    // Ordinary punctuation such as ":" and "%" is still accepted, and the value is the same after
    // writing and reading again.
    EXPECT_TRUE(ini.writeString("Bluesky", "Did", QStringLiteral("did:web:example.jp%3A8443")));
    EXPECT_EQ(IniFile::fromBytes(ini.toBytes()).readString("Bluesky", "Did", {}),
              QStringLiteral("did:web:example.jp%3A8443"));
}

TEST(IniFile, KeepsTheByteOrderMarkItFound) {
    // The text is laid out just as toBytes() writes it, with an empty line after the section, so
    // input and output can be compared byte for byte.
    const QString text = QStringLiteral("[S]\nK=地震\n\n");
    struct Case {
        IniFile::Encoding encoding;
        QByteArray bytes;
    } cases[] = {
        {IniFile::Encoding::Plain, text.toUtf8()},
        {IniFile::Encoding::Utf8Bom, "\xEF\xBB\xBF" + text.toUtf8()},
        {IniFile::Encoding::Utf16LE,
         "\xFF\xFE" + QByteArray(QStringEncoder(QStringConverter::Utf16LE)(text))},
        {IniFile::Encoding::Utf16BE,
         "\xFE\xFF" + QByteArray(QStringEncoder(QStringConverter::Utf16BE)(text))},
    };
    for (const auto &c : cases) {
        const IniFile ini = IniFile::fromBytes(c.bytes);
        EXPECT_EQ(ini.fileEncoding(), c.encoding);
        EXPECT_EQ(ini.readString("S", "K", {}), QStringLiteral("地震"));
        // The file goes back out in the encoding it came in, with its mark, or without one if it
        // had none.
        EXPECT_EQ(ini.toBytes(), c.bytes);
    }
}

TEST(IniFile, FileRoundTripIsAtomicAndPrivate) {
    TempAppDir dir;
    const QString path = dir.file("Zentrel.ini");
    IniFile missing(path);
    // A file that does not exist is no error: it reads as empty and the defaults apply.
    EXPECT_EQ(missing.readString("MainForm", "AccessToken", "none"), QStringLiteral("none"));
    missing.writeString("MainForm", "AccessToken", "token");
    missing.updateFile();

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The file holds the access token, so nobody but its owner may read it. The mask drops the
    // bits for the kind of file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A second object has to read from disk, so this does not just find the value still held in
    // memory.
    EXPECT_EQ(IniFile(path).readString("MainForm", "AccessToken", {}), QStringLiteral("token"));
    // Hidden files are listed too, so a leftover whose name starts with a dot would be seen.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Zentrel.ini"}); // no temporary file left behind

    // The folder is missing. updateFile() throws instead of creating it, so the caller learns that
    // nothing was saved.
    IniFile unwritable(dir.file("missing-folder/Zentrel.ini"));
    EXPECT_THROW(unwritable.updateFile(), ZentrelError);
}

// A settings file that cannot be taken as it stands must survive: it may
// hold the only copy of the access token. It is read as empty, and what
// Zentrel writes goes beside it, to Zentrel.ini.new. A FIFO is refused
// without waiting for a writer.
TEST(IniFile, AFileItCannotTakeIsNeverOverwritten) {
    TempAppDir dir;
    const QString path = dir.file("Zentrel.ini");
    const QByteArray native = QFile::encodeName(path);
    const QByteArray stored = "[MainForm]\nAccessToken=stored\n";
    // Writes nothing itself but returns a function for the table to run later. The bytes and the
    // mode are captured by value because they would be gone by then. The mode is set last, so the
    // umask has no say in it.
    auto writeFile = [&](const QByteArray &bytes, mode_t mode) {
        return [&, bytes, mode] {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            f.close();
            chmod(native.constData(), mode);
        };
    };
    struct Case {
        const char *what;
        // Puts the unusable thing in place. It runs in the loop, because all cases share the one
        // path.
        std::function<void()> plant;
        QString problem;
    };
    // The mode check asks for bits outside 0755: 0666 has 022 too many and 0620 has 020. The
    // UTF-16 case has five bytes, a mark of two, one whole unit and half of another; its length is
    // given because the text holds a zero byte.
    const Case cases[] = {
        {"FIFO", [&] { mkfifo(native.constData(), 0600); },
         QStringLiteral("is a FIFO, not a regular file")},
        {"link to the real file elsewhere",
         [&] {
             // The file behind the link would be accepted by itself, so the link alone is the
             // reason for the refusal.
             writeFile(stored, 0600)();
             QFile::rename(path, dir.file("real.ini"));
             QFile::link(dir.file("real.ini"), path);
         },
         QStringLiteral("is a symbolic link")},
        {"folder", [&] { QDir().mkdir(path); }, QStringLiteral("is a folder, not a regular file")},
        {"others may change it", writeFile(stored, 0666),
         QStringLiteral("has mode 0666, more open than 0755")},
        {"group may change it", writeFile(stored, 0620),
         QStringLiteral("has mode 0620, more open than 0755")},
        {"over 1 MB",
         [&] {
             // The file starts with good settings and is then stretched, so its size alone rules
             // it out.
             writeFile(stored, 0600)();
             QFile(path).resize(100 * 1000 * 1000);
         },
         QStringLiteral("is 100000000 bytes, more than the 1048576 allowed")},
        {"Shift JIS, not UTF-8", writeFile("[Contents]\nBody=\x92\x6E\x90\x6B\n", 0600),
         QStringLiteral("is not text (no valid UTF-8)")},
        {"binary with a NUL", writeFile(stored + QByteArray(3, '\0'), 0600),
         QStringLiteral("is not text (it holds a NUL character)")},
        {"UTF-16 cut in the middle of a unit", writeFile(QByteArray("\xFF\xFE[\x00M", 5), 0600),
         QStringLiteral("is not text (no valid UTF-16)")},
    };
    // Reading the FIFO to compare would block: only regular files are compared.
    auto contents = [&] {
        // isFile() follows a link, so in that case the bytes of the real file are compared. A
        // folder or a FIFO gives "(none)".
        return QFileInfo(path).isFile() ? dir.read("Zentrel.ini") : QByteArray("(none)");
    };
    for (const Case &c : cases) {
        c.plant();
        const QByteArray before = contents();
        IniFile ini(path);
        EXPECT_EQ(ini.loadProblem(), path + QStringLiteral(": ") + c.problem) << c.what;
        // The token in the refused file must not come through, not even when that part of the file
        // is readable.
        EXPECT_EQ(ini.readString("MainForm", "AccessToken", "none"), QStringLiteral("none"))
            << c.what;
        EXPECT_EQ(ini.writeFileName(), path + QStringLiteral(".new")) << c.what;
        ini.writeString("MainForm", "AccessToken", "new");
        ini.updateFile();
        // The planted file is compared after updateFile(), the step that could have replaced it.
        EXPECT_EQ(contents(), before) << c.what;
        EXPECT_EQ(dir.read("Zentrel.ini.new"), "[MainForm]\nAccessToken=new\n\n") << c.what;
        // A folder goes with rmdir() and the rest with remove(); the call that does not fit simply
        // fails. Removing the link leaves its target, so real.ini is removed by name. The ".new"
        // file has to go too, or the next case could pass on the old one.
        QDir().rmdir(path);
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".new"));
        QFile::remove(dir.file("real.ini"));
    }
}

TEST(IniFile, ReadsAFileOthersMayReadAndOneUpToTheLimit) {
    TempAppDir dir;
    const QString path = dir.file("Zentrel.ini");
    // The ";" at the end turns the filler into one long comment, so the file grows without getting
    // another setting.
    QByteArray text = "[MainForm]\nAccessToken=stored\n;";
    // Fills the file to exactly MaxFileBytes, the largest size that is still accepted.
    text += QByteArray(IniFile::MaxFileBytes - text.size(), 'x');
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    // 0644 lets others read but not write. It has no bit outside 0755, so the file is accepted.
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0644), 0);
    const IniFile ini(path);
    EXPECT_TRUE(ini.loadProblem().isEmpty()) << ini.loadProblem().toStdString();
    EXPECT_EQ(ini.readString("MainForm", "AccessToken", {}), QStringLiteral("stored"));
    // For an accepted file, writes go to the file itself and not to a ".new" one.
    EXPECT_EQ(ini.writeFileName(), path);
}

TEST(IniFile, RefusesASettingsFileOfAnotherUser) {
    // Giving a file to another user is not possible everywhere, so the test is skipped where it
    // cannot be done.
    if (!OtherUser::Available())
        GTEST_SKIP() << OtherUser::SkipReason;
    TempAppDir dir;
    const QString path = dir.file("Zentrel.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[MainForm]\nAccessToken=planted\n");
    f.close();
    ASSERT_TRUE(OtherUser::Give(path));
    const IniFile ini(path);
    // The message names both user ids. It expects 0 as the own one, so the test counts on running
    // as root.
    EXPECT_EQ(ini.loadProblem(),
              path + QStringLiteral(": belongs to user id 65534, not to user id 0"));
    // The file's text is well formed, so the default comes back because of its owner alone.
    EXPECT_EQ(ini.readString("MainForm", "AccessToken", "none"), QStringLiteral("none"));
}

} // namespace
