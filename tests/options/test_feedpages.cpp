// The pages of the feed: "地震情報", the template of its earthquake
// information, and "P2P地震情報", the feed itself, through their controls.
#include "optionswindowfixture.h"

#include "compose/quakeinfodefaults.h"
#include "compose/tweettemplate.h"
#include "options/feedpage.h"
#include "support/controlnames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// A port nobody listens on: the feed tries, fails and waits.
const QByteArray UnreachableFeed = "[Feed]\nP2PQuake=1\nP2PQuakeHost=127.0.0.1:9\n";

// Drives the two feed pages through their named controls and checks the outcome in three places:
// the controls, the settings in memory and the settings file. Tests that need a stored state call
// writeSettings() before create(), and restart() then shows whether edits survive in the file.
// Widgets are looked up by name at each call, so the helpers hold no pointer across a restart.
class FeedPagesTest : public OptionsWindowFixture {
protected:
    // Climbs from the control through its parents until one of them is a page of the tab widget,
    // since indexOf() gives -1 for any other widget. Callers can thus name any control on a page,
    // however deeply nested. If no ancestor is a page, the current tab stays.
    void showPage(const char *control) {
        form->show();
        auto *pages = find<QTabWidget>(Control::Pages);
        for (QWidget *page = find<QWidget>(control); page; page = page->parentWidget()) {
            if (pages->indexOf(page) >= 0) {
                pages->setCurrentWidget(page);
                break;
            }
        }
        // Handles pending events of the tab change before the caller looks at the page.
        QCoreApplication::processEvents();
    }
    QComboBox *minIntensity() const { return find<QComboBox>(Control::QuakeInfoMinIntensity); }
    QString status() const { return text(Control::FeedStatus); }
};

TEST_F(FeedPagesTest, TheQuakeInfoPageStartsWithItsDefaults) {
    create();
    EXPECT_TRUE(checked(Control::QuakeInfoEnabled));
    EXPECT_EQ(minIntensity()->currentText(), QStringLiteral("震度3"));
    QStringList offered;
    for (int i = 0; i < minIntensity()->count(); ++i)
        offered << minIntensity()->itemText(i);
    // The order matters as well as the texts: the next test steps one entry down from 震度4 and
    // expects 震度5弱.
    EXPECT_EQ(offered, (QStringList{"震度1", "震度2", "震度3", "震度4", "震度5弱", "震度5強",
                                    "震度6弱", "震度6強", "震度7"}));
    EXPECT_EQ(items(Control::QuakeInfoTemplate),
              TemplateFromStored(DefaultQuakeInfoTemplateStored()));
    EXPECT_EQ(items(Control::QuakeInfoItems).first(), QStringLiteral("現在日時"));
    // Only the fixed start and end are compared, so the count itself may change with the default
    // template.
    EXPECT_TRUE(text(Control::QuakeInfoLength).startsWith(QStringLiteral("文字数: ")));
    EXPECT_TRUE(text(Control::QuakeInfoLength).endsWith(QStringLiteral(" /140")));
}

TEST_F(FeedPagesTest, TheQuakeInfoPageHandsItsEditsToTheSettingsAndTheFile) {
    writeSettings("[QuakeInfo]\nEnabled=1\nMinIntensity=震度4\nBody=震央地名,\n");
    create();
    EXPECT_EQ(minIntensity()->currentText(), QStringLiteral("震度4"));
    // The count is not the length of the entry's name: 震央地名 and 最大震度 both have four characters,
    // yet they give 10 here and 2 below.
    EXPECT_EQ(text(Control::QuakeInfoLength), QStringLiteral("文字数: 10 /140"));

    // One step down moves 震度4 to 震度5弱, which the settings hold as 45 and the file as its text.
    QTest::keyClick(minIntensity(), Qt::Key_Down);
    click(Control::QuakeInfoEnabled);
    const int row = items(Control::QuakeInfoItems).indexOf(QStringLiteral("最大震度"));
    selectRow(Control::QuakeInfoItems, row);
    click(Control::QuakeInfoAddItem);
    // The 地震情報 template keeps no 報番号, so any entry may go.
    selectRow(Control::QuakeInfoTemplate, 0);
    // The added entry comes after 震央地名, so row 0 is still the old one and removing it leaves just
    // 最大震度.
    click(Control::QuakeInfoRemove);
    QCoreApplication::processEvents(); // the page tells of its change queued

    const QuakeInfoSettings &s = settings().settings().quakeInfo;
    EXPECT_FALSE(s.enabled);
    EXPECT_EQ(s.minScale, 45);
    EXPECT_EQ(s.entries, QStringList{QStringLiteral("最大震度")});
    EXPECT_EQ(text(Control::QuakeInfoLength), QStringLiteral("文字数: 2 /140"));

    restart();
    // The section has to open the file, and Body keeps its closing comma even with a single entry.
    EXPECT_TRUE(settingsText().startsWith(
        QStringLiteral("[QuakeInfo]\nEnabled=0\nMinIntensity=震度5弱\nBody=最大震度,\n\n")))
        << settingsText().toStdString();
    EXPECT_FALSE(checked(Control::QuakeInfoEnabled));
    EXPECT_EQ(minIntensity()->currentText(), QStringLiteral("震度5弱"));
}

TEST_F(FeedPagesTest, TheQuakeInfoExampleShowsTheSampleThroughTheDefaultTemplate) {
    create();
    const std::optional<QString> shown = exampleOf(Control::QuakeInfoExample);
    // Stops the test here if there is no example, as the optional is dereferenced next.
    ASSERT_TRUE(shown);
    // The empty string at the end counts too: the example closes with an empty line.
    EXPECT_EQ(LinesOf(*shown), (QStringList{
                                   QStringLiteral("[地震情報]各地の震度に関する情報"),
                                   QStringLiteral("発生：26日20時53分頃"),
                                   QStringLiteral("震源：宮古島近海　M4.0　深さ50km"),
                                   QStringLiteral("最大震度1"),
                                   QStringLiteral("沖縄県：宮古島市城辺福北、宮古島市伊良部長浜"),
                                   QStringLiteral("この地震による津波の心配はありません。"),
                                   QStringLiteral("出典: 気象庁"),
                                   QString(),
                               }));
}

TEST_F(FeedPagesTest, TheFeedPageShowsTheSettingsAndHandsBackItsEdits) {
    create();
    EXPECT_FALSE(checked(Control::FeedOn));
    EXPECT_EQ(text(Control::FeedHost), QStringLiteral("api.p2pquake.net"));
    // isHidden() asks whether the label itself was hidden; isVisible() would also be false while
    // the window is not shown.
    EXPECT_TRUE(find<QLabel>(Control::FeedHostNotice)->isHidden());
    EXPECT_EQ(status(), QStringLiteral("停止"));
    const QString about = text(Control::FeedAbout);
    for (const char *part : {"P2P地震情報", "気象庁", "警報のみ", "出典: 気象庁", "無保証"})
        EXPECT_TRUE(about.contains(QString::fromUtf8(part))) << part;

    auto *host = find<QLineEdit>(Control::FeedHost);
    // The surrounding spaces must be gone from the settings and the file.
    host->setText(QStringLiteral(" 127.0.0.1:9 "));
    // setText() does not emit editingFinished, so the test emits it as leaving the field would.
    emit host->editingFinished();
    EXPECT_EQ(settings().settings().feed.host, QStringLiteral("127.0.0.1:9"));
    EXPECT_FALSE(settings().settings().feed.enabled);
    // Switched on only after the host is the local one, so the feed is not started with the
    // default host.
    click(Control::FeedOn);
    EXPECT_TRUE(settings().settings().feed.enabled);

    restart();
    EXPECT_TRUE(
        settingsText().endsWith(QStringLiteral("[Feed]\nP2PQuake=1\nP2PQuakeHost=127.0.0.1:9\n\n")))
        << settingsText().toStdString();
    EXPECT_TRUE(checked(Control::FeedOn));
    EXPECT_EQ(text(Control::FeedHost), QStringLiteral("127.0.0.1:9"));
}

TEST_F(FeedPagesTest, AHostThatIsNoHostIsShownWithAReason) {
    create();
    // A scheme with a path or a user name is refused; a trailing slash, a port or a bare address
    // is accepted. The refused hosts come first, so the third row also shows that the notice goes
    // away again.
    const struct {
        const char *host;
        bool refused;
    } cases[] = {{"https://p2p.example/v2", true},
                 {"user@p2p.example", true},
                 {"p2p.example/", false},
                 {"p2p.example:8443", false},
                 {"127.0.0.1", false}};
    auto *host = find<QLineEdit>(Control::FeedHost);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(FeedHostRefusal(QString::fromUtf8(c.host)).isEmpty(), !c.refused);
        host->setText(QString::fromUtf8(c.host));
        emit host->editingFinished();
        EXPECT_EQ(find<QLabel>(Control::FeedHostNotice)->isHidden(), !c.refused);
    }
}

// While the page is shown, its state follows the connection's every second.
TEST_F(FeedPagesTest, TheStateFollowsTheFeedWhileThePageIsShown) {
    writeSettings(UnreachableFeed);
    create();
    auto *timer = form->findChild<QTimer *>(QString::fromLatin1(Control::FeedStatusTimer));
    ASSERT_TRUE(timer);
    // Creating the window is not enough to start the refresh; the page has to be shown.
    EXPECT_FALSE(timer->isActive());
    showPage(Control::FeedStatus);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), FeedPage::StatusRefreshMs);
    // The attempt has to fail before the wait begins, so the state is polled. Only the text around
    // the seconds is compared, because their number changes.
    ASSERT_TRUE(waitUntil([this] { return status().startsWith(QStringLiteral("再接続待ち ")); }))
        << status().toStdString();
    EXPECT_TRUE(status().endsWith(QStringLiteral(" 秒")));

    // The file had the feed on, so this click turns it off.
    click(Control::FeedOn);
    QCoreApplication::processEvents();
    EXPECT_TRUE(waitUntil([this] { return status() == QStringLiteral("停止"); }));

    // Moving to the other page hides this one, which must stop the timer.
    showPage(Control::QuakeInfoTemplate);
    EXPECT_FALSE(timer->isActive());
}

} // namespace
