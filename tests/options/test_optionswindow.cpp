// The options window's start, its settings file and its log panel, driven
// through its controls on the offscreen platform.
#include "optionswindowfixture.h"

#include "common/cipher.h"
#include "compose/defaults.h"
#include "compose/itemtables.h"
#include "options/logpage.h"
#include "support/controlnames.h"
#include "support/newsettingsfile.h"

#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

using OptionsWindowTest = OptionsWindowFixture;

// No settings file is written before create(), so every value below is a built-in default. A
// changed default has to be changed here too.
TEST_F(OptionsWindowTest, AFirstStartShowsTheDocumentedStateAndDispatchesNothing) {
    create();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Zentrel"));
    EXPECT_EQ(form->size(), QSize(580, 363));
    const auto *pages = find<QTabWidget>(Control::Pages);
    QStringList titles;
    for (int i = 0; i < pages->count(); ++i)
        titles << pages->tabText(i);
    EXPECT_EQ(titles, (QStringList{"ユーザ情報", "EEW", "送信条件", "強震モニタ", "地震情報",
                                   "アプリ認証", "投稿先", "P2P地震情報", "ログ"}));
    // Every tab shows in full: the window does not scroll its tabs. The
    // window is not shown, so its layout is applied here.
    form->layout()->activate();
    // A size hint wider than the tab widget would mean that the nine titles do not fit side by
    // side.
    EXPECT_LE(pages->tabBar()->sizeHint().width(), pages->width());
    EXPECT_EQ(pages->currentIndex(), 0);

    // Wizard: not authorized.
    EXPECT_TRUE(enabled(Control::FetchTokens));
    EXPECT_TRUE(enabled(Control::StepOne));
    EXPECT_FALSE(enabled(Control::StepTwo));
    EXPECT_FALSE(enabled(Control::StepThree));
    EXPECT_FALSE(enabled(Control::ManualPost));
    EXPECT_EQ(text(Control::ManualLength), QStringLiteral("文字数: 0 / 140"));

    // Posting switches and templates.
    EXPECT_TRUE(checked(Control::EEWEnabled));
    EXPECT_FALSE(checked(Control::KMMEnabled));
    EXPECT_FALSE(checked(Control::KMMLogOnly));
    EXPECT_EQ(items(Control::EEWItems), EEWOfferedItems());
    EXPECT_EQ(items(Control::KMMItems), KMMOfferedItems());
    EXPECT_EQ(items(Control::EEWTemplate).size(), 33);
    EXPECT_EQ(items(Control::KMMTemplate).size(), 17);
    // The counter shows the length of the default template's text, 133 of 140, so editing that
    // template or the sample values changes this number.
    EXPECT_EQ(text(Control::EEWLength), QStringLiteral("文字数: 133 /140"));
    EXPECT_EQ(text(Control::KMMLength), QStringLiteral("文字数: 131 /140"));
    EXPECT_TRUE(checked(Control::EEWHalfWidthBlank));
    EXPECT_TRUE(checked(Control::KMMHalfWidthBlank));

    // Send conditions: Vorlane's set, a copy of the defaults, in force.
    EXPECT_FALSE(checked(Control::ConditionsOn));
    EXPECT_TRUE(checked(Control::VorlaneSet));
    EXPECT_TRUE(checked(Control::Thresholds));
    EXPECT_FALSE(checked(Control::MagnitudeOn));
    EXPECT_EQ(text(Control::MagnitudeValue), QStringLiteral("5.0"));
    EXPECT_TRUE(checked(Control::IntensityOn));
    EXPECT_EQ(text(Control::IntensityValue), QStringLiteral("3.5"));
    // The group is disabled while the conditions are off, but the switch itself has to stay
    // enabled, or nobody could turn them on.
    EXPECT_FALSE(enabled(Control::ConditionsGroup));
    EXPECT_TRUE(enabled(Control::ConditionsOn));

    // No token pair: no dispatch, and the start-up check adds nothing.
    EXPECT_FALSE(core->automaticPostingOn());
    EXPECT_TRUE(find<QTimer>(Control::StartupCheckTimer)->isActive());
    // The slot is called directly instead of waiting for the timer. It has to stop the timer as
    // well, so that the check runs once per start.
    form->onStartupCheckTimer();
    EXPECT_FALSE(find<QTimer>(Control::StartupCheckTimer)->isActive());
    EXPECT_TRUE(panelLines().isEmpty());
}

// Nothing is changed between create() and destroy(), so the file holds the defaults alone. The
// whole text is compared: a new key, another order or another section fails here.
TEST_F(OptionsWindowTest, AnOrderlyEndWritesTheNewFileInItsKnownLayout) {
    create();
    destroy();
    EXPECT_EQ(settingsText(), NewSettingsFile());
}

TEST_F(OptionsWindowTest, ChangesMadeInTheWindowReachTheFile) {
    // Has to be written before create(), which loads it. The secret stands enciphered in the file,
    // while the box below shows it in plain text.
    writeSettings("[MainForm]\nLeft=30\nTop=40\nAccessToken=tok\nAccessTokenSecret=" +
                  EncryptText(QStringLiteral("sec")).toUtf8() +
                  "\n[Contents]\nKMMEnabled=1\nGoogleMapsURL=https://maps.example/?q=LatLon\n");
    create();
    EXPECT_EQ(form->pos(), QPoint(30, 40));
    EXPECT_EQ(find<QLineEdit>(Control::AccessTokenBox)->text(), QStringLiteral("tok"));
    EXPECT_EQ(find<QLineEdit>(Control::AccessTokenSecretBox)->text(), QStringLiteral("sec"));
    EXPECT_TRUE(checked(Control::KMMEnabled));

    form->move(55, 66);
    // EEWEnabled is on and ConditionsOn is off by default, and the file above sets neither, so
    // these clicks turn the first off and the second on.
    click(Control::EEWEnabled);
    click(Control::ConditionsOn);
    find<QLineEdit>(Control::KMMLiteral)->setText(QStringLiteral("追記"));
    click(Control::KMMAddLiteral);
    destroy();

    const QString file = settingsText();
    // One string for both keys, so Top has to follow directly after Left.
    EXPECT_TRUE(file.contains(QStringLiteral("\nLeft=55\nTop=66\n")));
    EXPECT_TRUE(file.contains(QStringLiteral("\nAccessToken=tok\n")));
    // Comparing with a fresh EncryptText() result works because the same input gives the same
    // enciphered text each time.
    EXPECT_TRUE(file.contains(QStringLiteral("\nAccessTokenSecret=") + EncryptText("sec") +
                              QStringLiteral("\n")));
    EXPECT_TRUE(file.contains(QStringLiteral("\nConEnabled=1\n")));
    EXPECT_TRUE(file.contains(QStringLiteral("\nEEWEnabled=0\n")));
    // The added literal goes to the end of the item list, in square brackets and with the list's
    // closing comma.
    EXPECT_TRUE(file.contains(QStringLiteral("検出都道府県リスト,メイン画像URL,[追記],\n")));
    // The value holds a second equals sign, so reading has to split the line at the first one
    // only. The key was not touched in the window and must survive the rewrite.
    EXPECT_TRUE(file.contains(QStringLiteral("\nGoogleMapsURL=https://maps.example/?q=LatLon\n")));
}

// ---- Log panel ----------------------------------------------------------------

TEST_F(OptionsWindowTest, ClientReportsGoToThePanelOrTheErrorLog) {
    create();
    // An "Info: " report goes to the panel and to the info log. An "Error: " report goes to the
    // error log alone, where its prefix is dropped.
    form->MessageCallBack(QStringLiteral("Info: PostTweet"), QStringLiteral("OK"));
    form->MessageCallBack(QStringLiteral("Error: PostTweet"),
                          QStringLiteral("HTTP/1.1 403 Forbidden"));
    // Comparing the whole panel also proves that the error left no line there.
    EXPECT_EQ(panelLines(),
              QStringList{QStringLiteral("2014/04/13 22:55:00: Info: PostTweet: OK")});
    ASSERT_EQ(appDir.infoLogLines().size(), 1);
    EXPECT_TRUE(appDir.infoLogLines()[0].endsWith(QStringLiteral("-Info: PostTweet:OK")));
    ASSERT_EQ(appDir.errorLogLines().size(), 1);
    EXPECT_TRUE(
        appDir.errorLogLines()[0].endsWith(QStringLiteral("-PostTweet:HTTP/1.1 403 Forbidden")));

    // OutputMemo() puts the time in front of the text, while addMemoLine() adds the text as it is.
    form->OutputMemo(QStringLiteral("Received"));
    form->addMemoLine(QStringLiteral("Popup Conditions Received"));
    // mid(1) skips the line that the info report left above.
    EXPECT_EQ(panelLines().mid(1),
              (QStringList{"2014/04/13 22:55:00 - Received", "Popup Conditions Received"}));
    click(Control::PanelClear);
    EXPECT_TRUE(panelLines().isEmpty());
}

// Vorlane may send messages without end (100,000 area codes took 70 MB
// before); the panel keeps the last lines only.
TEST_F(OptionsWindowTest, ThePanelKeepsItsLastLinesOnly) {
    create();
    // Three times the limit, so old lines must be dropped again and again, not just once.
    const int sent = 3 * LogPage::MaxLines;
    for (int i = 1; i <= sent; ++i)
        form->OutputMemo(QStringLiteral("AreaCode: %1").arg(i));
    const QStringList lines = panelLines();
    ASSERT_EQ(lines.size(), LogPage::MaxLines);
    EXPECT_EQ(
        lines.first(),
        QStringLiteral("2014/04/13 22:55:00 - AreaCode: %1").arg(sent - LogPage::MaxLines + 1));
    EXPECT_EQ(lines.last(), QStringLiteral("2014/04/13 22:55:00 - AreaCode: %1").arg(sent));
}

TEST_F(OptionsWindowTest, TheManualPostCounterCountsCodeUnitsWithLineBreaksAsTwo) {
    create();
    auto *memo = find<QPlainTextEdit>(Control::ManualText);
    memo->setPlainText(QString(139, QLatin1Char('a')));
    EXPECT_EQ(text(Control::ManualLength), QStringLiteral("文字数: 139 / 140"));
    // 69 units, a line break counted as 2 and another 69 make 140. The Japanese letter counts as
    // one unit, though it takes three bytes in UTF-8.
    memo->setPlainText(QString(69, QChar(0x3042)) + QLatin1Char('\n') +
                       QString(69, QLatin1Char('b')));
    EXPECT_EQ(text(Control::ManualLength), QStringLiteral("文字数: 140 / 140"));
    // This character lies outside the basic plane, so QString holds it as a surrogate pair: two
    // code units for one visible sign.
    memo->setPlainText(QStringLiteral("😀"));
    EXPECT_EQ(text(Control::ManualLength), QStringLiteral("文字数: 2 / 140"));
    click(Control::ManualClear);
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_EQ(text(Control::ManualLength), QStringLiteral("文字数: 0 / 140"));
}

// ---- Token boxes --------------------------------------------------------------

class TokenBoxTest : public OptionsWindowFixture {
protected:
    // Clicks the secret box with Ctrl held unless told otherwise; Qt::NoModifier gives the plain
    // click that must not ask for a password.
    void ctrlClickSecret(Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QTest::mouseClick(find<QLineEdit>(Control::AccessTokenSecretBox), Qt::LeftButton,
                          modifiers);
    }
    // Takes the secret box's echo mode as the state and checks that both boxes' read-only flags
    // agree with it. Each call therefore also tests that the two boxes lock and unlock together.
    bool unlocked() {
        const auto *token = find<QLineEdit>(Control::AccessTokenBox);
        const auto *secret = find<QLineEdit>(Control::AccessTokenSecretBox);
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
    // A click without Ctrl must not even open the password question.
    EXPECT_EQ(passwordAsked, 0);

    passwordAnswer = QStringLiteral("wrong");
    ctrlClickSecret();
    EXPECT_EQ(passwordAsked, 1);
    EXPECT_FALSE(unlocked());

    passwordAnswer = unlockPassword;
    // The right password is given but the question is cancelled, so the text alone must not unlock
    // the boxes.
    passwordOk = false; // cancelled
    ctrlClickSecret();
    EXPECT_FALSE(unlocked());

    passwordOk = true;
    ctrlClickSecret();
    EXPECT_TRUE(unlocked());
    // The same gesture locks the boxes again once they are open.
    ctrlClickSecret();
    EXPECT_FALSE(unlocked());
}

TEST_F(TokenBoxTest, SetHandsTheEditedPairToTheClientAndNothingElse) {
    create();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    passwordAnswer = unlockPassword;
    // setText() would work on a read-only box too; unlocking first follows the way a user has to
    // take.
    ctrlClickSecret();
    ASSERT_TRUE(unlocked());
    find<QLineEdit>(Control::AccessTokenBox)->setText(QStringLiteral("edited-token"));
    find<QLineEdit>(Control::AccessTokenSecretBox)->setText(QStringLiteral("edited-secret"));
    click(Control::SetTokens);
    EXPECT_EQ(core->twitterBot()->AccessToken(), QStringLiteral("edited-token"));
    EXPECT_EQ(core->twitterBot()->AccessTokenSecret(), QStringLiteral("edited-secret"));
    // The client counts as authorized with the edited pair, yet posting by hand stays disabled and
    // automatic posting stays off. The PIN flow differs here: it does enable posting by hand.
    EXPECT_EQ(core->twitterBot()->OAuthStep(), osAuthorized);
    EXPECT_FALSE(enabled(Control::ManualPost));
    EXPECT_FALSE(core->automaticPostingOn());
}

class NoUnlockPasswordTest : public TokenBoxTest {
protected:
    // Runs before the test body, so the empty password is in place when create() builds the
    // window.
    NoUnlockPasswordTest() { unlockPassword.clear(); }
};

TEST_F(NoUnlockPasswordTest, WithoutAnUnlockPasswordTheBoxesStayLocked) {
    create();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // An empty answer would equal the empty password. If the question were asked at all, this
    // answer could open the boxes; the count of 0 below shows that it is not asked.
    passwordAnswer.clear();
    ctrlClickSecret();
    EXPECT_EQ(passwordAsked, 0);
    EXPECT_FALSE(unlocked());
}

TEST_F(OptionsWindowTest, ClosingOnlyHidesTheWindow) {
    create();
    form->showOptions();
    ASSERT_TRUE(form->isVisible());
    form->close();
    EXPECT_FALSE(form->isVisible());
    // The same form object is shown again, so closing must neither delete it nor end its use.
    form->showOptions();
    EXPECT_TRUE(form->isVisible());
}

TEST_F(OptionsWindowTest, ButtonOneShowsTheAuthorizationPage) {
    create();
    click(Control::FetchTokens);
    const auto *pages = find<QTabWidget>(Control::Pages);
    // Compared by title rather than by index, so the test survives a change in the order of the
    // pages.
    EXPECT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("アプリ認証"));
}

} // namespace
