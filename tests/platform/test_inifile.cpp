#include "common/error.h"
#include "platform/inifile.h"
#include "support/tempappdir.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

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
    EXPECT_EQ(ini.readInteger("mainform", "LEFT", 200), 300);
    EXPECT_EQ(ini.readInteger("MainForm", "Top", 200), 12);
    EXPECT_EQ(ini.readInteger("MainForm", "ConMagValue", 10), 10);
    EXPECT_TRUE(ini.readBool("MainForm", "ConEnabled", false));
    EXPECT_FALSE(ini.readBool("MainForm", "Missing", false));
    EXPECT_TRUE(ini.readBool("MainForm", "Missing", true));
    EXPECT_EQ(ini.readString("contents", "body", "x"), QStringLiteral("[a],報番号,"));
    EXPECT_EQ(ini.readString("Contents", "Missing", "def"), QStringLiteral("def"));
    EXPECT_EQ(ini.readString("MainForm", "stray", "none"), QStringLiteral("none"));
    EXPECT_EQ(ini.readString("MainForm", "no equals sign here", "none"), QStringLiteral("none"));
}

TEST(IniFile, IntegerForms) {
    struct Case {
        const char *value;
        int expected;
    } cases[] = {{"12", 12}, {"-3", -3},  {"0x0C", 12}, {"0XfF", 255}, {"0xFFFFFFFF", -1},
                 {"0x", 7},  {"0x1G", 7}, {"1.5", 7},   {"", 7},       {"99999999999", 7}};
    for (const auto &c : cases) {
        IniFile ini = IniFile::fromBytes({});
        ini.writeString("S", "K", QString::fromLatin1(c.value));
        EXPECT_EQ(ini.readInteger("S", "K", 7), c.expected) << c.value;
    }
}

TEST(IniFile, WritingKeepsOrderAndAppendsNewKeys) {
    IniFile ini = IniFile::fromBytes(SampleText);
    ini.writeBool("MAINFORM", "conenabled", true);
    ini.writeInteger("MainForm", "NewKey", 5);
    ini.writeString("Extra", "A", "b");
    EXPECT_EQ(QString::fromUtf8(ini.toBytes()),
              QStringLiteral("[MainForm]\nLeft=300\nTop=0x0C\nConMagValue=abc\nconenabled=1\n"
                             "no equals sign here\nNewKey=5\n\n"
                             "[Contents]\nBody=[a],報番号,\nBody=second wins nothing\n\n"
                             "[Extra]\nA=b\n\n"));
}

TEST(IniFile, KeepsTheByteOrderMarkItFound) {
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
        EXPECT_EQ(ini.toBytes(), c.bytes);
    }
}

TEST(IniFile, FileRoundTripIsAtomicAndPrivate) {
    TempAppDir dir;
    const QString path = dir.file("Zentrel.ini");
    IniFile missing(path);
    EXPECT_EQ(missing.readString("MainForm", "AccessToken", "none"), QStringLiteral("none"));
    missing.writeString("MainForm", "AccessToken", "token");
    missing.updateFile();

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(IniFile(path).readString("MainForm", "AccessToken", {}), QStringLiteral("token"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Zentrel.ini"}); // no temporary file left behind

    IniFile unwritable(dir.file("missing-folder/Zentrel.ini"));
    EXPECT_THROW(unwritable.updateFile(), ZentrelError);
}

} // namespace
