// The lower part of the page "ログ": the folders in use and the box that
// starts Zentrel with the session.
#include "optionswindowfixture.h"

#include "support/controlnames.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

namespace {

// A fixture that puts the autostart entry in a temporary folder, so that the tests never touch the
// session's real one. environment() copies autostartFile when it is called, so a test that wants
// another path has to change it before create().
class LogPageTest : public OptionsWindowFixture {
protected:
    OptionsEnvironment environment() override {
        OptionsEnvironment env = OptionsWindowFixture::environment();
        env.autostartFile = autostartFile;
        env.programFile = QStringLiteral("/usr/bin/zentrel");
        return env;
    }
    QCheckBox *box() const { return find<QCheckBox>(Control::Autostart); }
    bool entryExists() const { return QFileInfo::exists(autostartFile); }

    // Must stay declared above autostartFile: members are initialized in the order of their
    // declaration, and that path is built from this folder. The folder is removed along with the
    // fixture.
    QTemporaryDir config;
    QString autostartFile = config.filePath(QStringLiteral("autostart/zentrel.desktop"));
};

TEST_F(LogPageTest, TheBoxWritesAndRemovesTheEntry) {
    create();
    ASSERT_TRUE(box());
    EXPECT_EQ(box()->text(), QStringLiteral("ログイン時に起動"));
    EXPECT_FALSE(box()->isHidden());
    EXPECT_FALSE(box()->isChecked());

    box()->click();
    EXPECT_TRUE(box()->isChecked());
    ASSERT_TRUE(entryExists());
    QFile entry(autostartFile);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    // The line breaks on both sides pin the whole line, so an argument after the program or a
    // missing quote would fail.
    EXPECT_TRUE(text.contains("\nExec=\"/usr/bin/zentrel\"\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nX-GNOME-Autostart-Delay=10\n"));

    box()->click();
    EXPECT_FALSE(box()->isChecked());
    EXPECT_FALSE(entryExists());
    EXPECT_TRUE(appDir.errorLogLines().isEmpty());
}

TEST_F(LogPageTest, TheBoxShowsTheEntryFoundWhenTheWindowOpens) {
    create();
    // Opening a QFile does not create missing folders, so the folder has to exist first.
    QDir().mkpath(config.filePath(QStringLiteral("autostart")));
    // The temporary QFile closes at the end of the statement and leaves an empty file. The box has
    // to go by the file's existence, not by its content.
    QFile(autostartFile).open(QIODevice::WriteOnly); // made by someone else
    // The entry appeared after create(), and the box does not follow it until showOptions() looks
    // again.
    EXPECT_FALSE(box()->isChecked());
    form->showOptions();
    EXPECT_TRUE(box()->isChecked());

    QFile::remove(autostartFile);
    form->hide();
    form->showOptions();
    EXPECT_FALSE(box()->isChecked());
    EXPECT_FALSE(entryExists()); // showing it wrote nothing
}

TEST_F(LogPageTest, AnEntryThatCannotBeWrittenLeavesTheBoxEmptyAndOneLogLine) {
    // A plain file under the folder's name blocks both creating the folder and writing into it,
    // whatever rights the user has.
    QFile(config.filePath(QStringLiteral("autostart"))).open(QIODevice::WriteOnly); // a file
    create();
    box()->click();
    // The click itself checks the box, so the failed write has to uncheck it again. The single log
    // line also shows that this did not lead to a second logged attempt.
    EXPECT_FALSE(box()->isChecked());
    const QStringList errors = appDir.errorLogLines();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("-TOptionsForm.AutostartBoxClick:")))
        << errors[0].toStdString();
}

TEST_F(LogPageTest, WithoutAnAutostartFolderThereIsNoBox) {
    // Has to come before create(), which takes the path over into the window's environment.
    autostartFile.clear();
    create();
    EXPECT_TRUE(box()->isHidden());
}

TEST_F(LogPageTest, ThePageNamesTheFoldersInUse) {
    create();
    const QStringList lines = text(Control::Folders).split(QLatin1Char('\n'));
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("ファイルの場所（プログラムのフォルダ）"),
                           QStringLiteral("設定: ") + appDir.file(QStringLiteral("Zentrel.ini")),
                           QStringLiteral("ログ: ") + appDir.path(),
                           QStringLiteral("画像: ") + appDir.file(QStringLiteral("UpImages"))}));
}

} // namespace
