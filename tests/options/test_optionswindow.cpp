// The options window's start, its settings file and its log panel, driven
// through its controls on the offscreen platform.
#include "optionswindowfixture.h"

#include "common/cipher.h"
#include "compose/defaults.h"
#include "compose/itemtables.h"
#include "newsettingsfile.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

using OptionsWindowTest = OptionsWindowFixture;

TEST_F(OptionsWindowTest, AFirstStartShowsTheDocumentedStateAndDispatchesNothing) {
    create();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Zentrel"));
    EXPECT_EQ(form->size(), QSize(422, 363));
    const auto *pages = find<QTabWidget>("PageControl1");
    QStringList titles;
    for (int i = 0; i < pages->count(); ++i)
        titles << pages->tabText(i);
    EXPECT_EQ(titles,
              (QStringList{"ユーザ情報", "EEW", "送信条件", "強震モニタ", "アプリ認証", "ログ"}));
    EXPECT_EQ(pages->currentIndex(), 0);

    // Wizard: not authorized.
    EXPECT_TRUE(enabled("Button1"));
    EXPECT_TRUE(enabled("Button9"));
    EXPECT_FALSE(enabled("Button10"));
    EXPECT_FALSE(enabled("Button11"));
    EXPECT_FALSE(enabled("Button3"));
    EXPECT_EQ(text("Label1"), QStringLiteral("文字数: 0 / 140"));

    // Posting switches and templates.
    EXPECT_TRUE(checked("CheckBox5"));
    EXPECT_FALSE(checked("CheckBox1"));
    EXPECT_FALSE(checked("CheckBox4"));
    EXPECT_EQ(items("ListBox1"), EEWOfferedItems());
    EXPECT_EQ(items("ListBox3"), KMMOfferedItems());
    EXPECT_EQ(items("ListBox2").size(), 33);
    EXPECT_EQ(items("ListBox4").size(), 17);
    EXPECT_EQ(text("Label2"), QStringLiteral("文字数: 133 /140"));
    EXPECT_EQ(text("Label3"), QStringLiteral("文字数: 131 /140"));
    EXPECT_TRUE(checked("RadioButton1"));
    EXPECT_TRUE(checked("RadioButton5"));

    // Send conditions: Vorlane's set, a copy of the defaults, in force.
    EXPECT_FALSE(checked("CheckBox6"));
    EXPECT_TRUE(checked("RadioButton12"));
    EXPECT_TRUE(checked("RadioButton10"));
    EXPECT_FALSE(checked("CheckBox13"));
    EXPECT_EQ(text("Edit8"), QStringLiteral("5.0"));
    EXPECT_TRUE(checked("CheckBox14"));
    EXPECT_EQ(text("Edit7"), QStringLiteral("3.5"));
    EXPECT_FALSE(enabled("GroupBox14"));
    EXPECT_TRUE(enabled("CheckBox6"));

    // No token pair: no dispatch, and the start-up check adds nothing.
    EXPECT_FALSE(find<QTimer>("Timer1")->isActive());
    EXPECT_TRUE(find<QTimer>("Timer2")->isActive());
    form->Timer2Timer();
    EXPECT_FALSE(find<QTimer>("Timer2")->isActive());
    EXPECT_TRUE(panelLines().isEmpty());
}

TEST_F(OptionsWindowTest, AnOrderlyEndWritesTheNewFileInItsKnownLayout) {
    create();
    destroy();
    EXPECT_EQ(settingsText(), NewSettingsFile());
}

TEST_F(OptionsWindowTest, ChangesMadeInTheWindowReachTheFile) {
    writeSettings("[MainForm]\nLeft=30\nTop=40\nAccessToken=tok\nAccessTokenSecret=" +
                  EncryptText(QStringLiteral("sec")).toUtf8() +
                  "\n[Contents]\nKMMEnabled=1\nGoogleMapsURL=https://maps.example/?q=LatLon\n");
    create();
    EXPECT_EQ(form->pos(), QPoint(30, 40));
    EXPECT_EQ(find<QLineEdit>("AccessTokenBox")->text(), QStringLiteral("tok"));
    EXPECT_EQ(find<QLineEdit>("AccessTokenSecretBox")->text(), QStringLiteral("sec"));
    EXPECT_TRUE(checked("CheckBox1"));

    form->move(55, 66);
    click("CheckBox5");
    click("CheckBox6");
    find<QLineEdit>("Edit1")->setText(QStringLiteral("追記"));
    click("Button16");
    destroy();

    const QString file = settingsText();
    EXPECT_TRUE(file.contains(QStringLiteral("\nLeft=55\nTop=66\n")));
    EXPECT_TRUE(file.contains(QStringLiteral("\nAccessToken=tok\n")));
    EXPECT_TRUE(file.contains(QStringLiteral("\nAccessTokenSecret=") + EncryptText("sec") +
                              QStringLiteral("\n")));
    EXPECT_TRUE(file.contains(QStringLiteral("\nConEnabled=1\n")));
    EXPECT_TRUE(file.contains(QStringLiteral("\nEEWEnabled=0\n")));
    EXPECT_TRUE(file.contains(QStringLiteral("検出都道府県リスト,メイン画像URL,[追記],\n")));
    EXPECT_TRUE(file.contains(QStringLiteral("\nGoogleMapsURL=https://maps.example/?q=LatLon\n")));
}

// ---- Log panel ----------------------------------------------------------------

TEST_F(OptionsWindowTest, ClientReportsGoToThePanelOrTheErrorLog) {
    create();
    form->MessageCallBack(QStringLiteral("Info: PostTweet"), QStringLiteral("OK"));
    form->MessageCallBack(QStringLiteral("Error: PostTweet"),
                          QStringLiteral("HTTP/1.1 403 Forbidden"));
    EXPECT_EQ(panelLines(),
              QStringList{QStringLiteral("2014/04/13 22:55:00: Info: PostTweet: OK")});
    ASSERT_EQ(appDir.infoLogLines().size(), 1);
    EXPECT_TRUE(appDir.infoLogLines()[0].endsWith(QStringLiteral("-Info: PostTweet:OK")));
    ASSERT_EQ(appDir.errorLogLines().size(), 1);
    EXPECT_TRUE(
        appDir.errorLogLines()[0].endsWith(QStringLiteral("-PostTweet:HTTP/1.1 403 Forbidden")));

    form->OutputMemo(QStringLiteral("Received"));
    form->AddMemoLine(QStringLiteral("Popup Conditions Received"));
    EXPECT_EQ(panelLines().mid(1),
              (QStringList{"2014/04/13 22:55:00 - Received", "Popup Conditions Received"}));
    click("Button2");
    EXPECT_TRUE(panelLines().isEmpty());
}

TEST_F(OptionsWindowTest, TheManualPostCounterCountsCodeUnitsWithLineBreaksAsTwo) {
    create();
    auto *memo = find<QPlainTextEdit>("Memo2");
    memo->setPlainText(QString(139, QLatin1Char('a')));
    EXPECT_EQ(text("Label1"), QStringLiteral("文字数: 139 / 140"));
    memo->setPlainText(QString(69, QChar(0x3042)) + QLatin1Char('\n') +
                       QString(69, QLatin1Char('b')));
    EXPECT_EQ(text("Label1"), QStringLiteral("文字数: 140 / 140"));
    memo->setPlainText(QStringLiteral("😀"));
    EXPECT_EQ(text("Label1"), QStringLiteral("文字数: 2 / 140"));
    click("Button4");
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_EQ(text("Label1"), QStringLiteral("文字数: 0 / 140"));
}

TEST_F(OptionsWindowTest, AFailingErrorLogDoesNotStopTheDispatch) {
    writeSettings("[MainForm]\nAccessToken=t\nAccessTokenSecret=" + EncryptText("s").toUtf8() +
                  "\n");
    create();
    ASSERT_TRUE(find<QTimer>("Timer1")->isActive());
    // A folder where the error log should be: every write to it fails.
    ASSERT_TRUE(QDir(appDir.path()).mkdir(QStringLiteral("ZentrelError.log")));
    form->EnqueueRecord(QStringLiteral("X,1"));
    form->EnqueueRecord(QStringLiteral("7,1"));
    form->Timer1Timer();
    EXPECT_TRUE(find<QTimer>("Timer1")->isActive());
    EXPECT_EQ(form->QueuedRecordCount(), 1);
    form->Timer1Timer();
    EXPECT_EQ(form->QueuedRecordCount(), 0);
}

// ---- Token boxes --------------------------------------------------------------

class TokenBoxTest : public OptionsWindowFixture {
protected:
    void ctrlClickSecret(Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QTest::mouseClick(find<QLineEdit>("AccessTokenSecretBox"), Qt::LeftButton, modifiers);
    }
    bool unlocked() {
        const auto *token = find<QLineEdit>("AccessTokenBox");
        const auto *secret = find<QLineEdit>("AccessTokenSecretBox");
        const bool open = secret->echoMode() == QLineEdit::Normal;
        EXPECT_EQ(!token->isReadOnly(), open);
        EXPECT_EQ(!secret->isReadOnly(), open);
        return open;
    }
};

TEST_F(TokenBoxTest, CtrlClickWithThePasswordTogglesTheBoxes) {
    create();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_FALSE(unlocked());

    ctrlClickSecret(Qt::NoModifier);
    EXPECT_EQ(passwordAsked, 0);

    passwordAnswer = QStringLiteral("wrong");
    ctrlClickSecret();
    EXPECT_EQ(passwordAsked, 1);
    EXPECT_FALSE(unlocked());

    passwordAnswer = unlockPassword;
    passwordOk = false; // cancelled
    ctrlClickSecret();
    EXPECT_FALSE(unlocked());

    passwordOk = true;
    ctrlClickSecret();
    EXPECT_TRUE(unlocked());
    ctrlClickSecret();
    EXPECT_FALSE(unlocked());
}

TEST_F(TokenBoxTest, SetHandsTheEditedPairToTheClientAndNothingElse) {
    create();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    passwordAnswer = unlockPassword;
    ctrlClickSecret();
    ASSERT_TRUE(unlocked());
    find<QLineEdit>("AccessTokenBox")->setText(QStringLiteral("edited-token"));
    find<QLineEdit>("AccessTokenSecretBox")->setText(QStringLiteral("edited-secret"));
    click("Button23");
    EXPECT_EQ(form->TwitterBot()->AccessToken(), QStringLiteral("edited-token"));
    EXPECT_EQ(form->TwitterBot()->AccessTokenSecret(), QStringLiteral("edited-secret"));
    EXPECT_EQ(form->TwitterBot()->OAuthStep(), osAuthorized);
    EXPECT_FALSE(enabled("Button3"));
    EXPECT_FALSE(find<QTimer>("Timer1")->isActive());
}

class NoUnlockPasswordTest : public TokenBoxTest {
protected:
    NoUnlockPasswordTest() { unlockPassword.clear(); }
};

TEST_F(NoUnlockPasswordTest, WithoutAnUnlockPasswordTheBoxesStayLocked) {
    create();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    passwordAnswer.clear();
    ctrlClickSecret();
    EXPECT_EQ(passwordAsked, 0);
    EXPECT_FALSE(unlocked());
}

TEST_F(OptionsWindowTest, ClosingOnlyHidesTheWindow) {
    create();
    form->ShowOptions();
    ASSERT_TRUE(form->isVisible());
    form->close();
    EXPECT_FALSE(form->isVisible());
    form->ShowOptions();
    EXPECT_TRUE(form->isVisible());
}

TEST_F(OptionsWindowTest, ButtonOneShowsTheAuthorizationPage) {
    create();
    click("Button1");
    EXPECT_EQ(find<QTabWidget>("PageControl1")->currentIndex(), 4);
}

} // namespace
