/*
 * Drives the main window by itself, with its surroundings replaced through MainFormEnvironment:
 * the length of the splash, the answer whether a tray exists, the socket and the mapping names.
 * When the splash timer ends, the window either hides into the tray or turns into a normal window
 * with a hint, and messages on the socket set the area code or ask it to close. Timers and sockets
 * need the event loop, so such results are awaited with qWaitFor. A TempAppDir is made before each
 * window, so that the logs read here are the test's own.
 */
#include "app/mainform.h"
#include "link/linkmessages.h"
#include "platform/messagesender.h"
#include "support/controlnames.h"
#include "support/tempappdir.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The process id keeps two test runs on one machine from sharing mappings. Within a process each
// call gives the same pair.
MappingNames uniqueNames() {
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    return {QStringLiteral("/zentrel-app-test-n-") + suffix,
            QStringLiteral("/zentrel-app-test-t-") + suffix};
}

TEST(MainForm, SplashLooksAsDesignedAndGoesToTheTrayOnce) {
    TempAppDir dir;
    MainFormEnvironment env;
    env.mappingNames = uniqueNames();
    env.splashMs = 100;
    // Replaces the question to the desktop, so the result does not depend on where the test runs.
    env.trayAvailable = [] { return true; };
    TMainForm form(env);
    // Connected before show(), so that no balloon can be missed.
    QSignalSpy balloons(&form, &TMainForm::balloonRequested);
    form.show();

    EXPECT_EQ(form.windowTitle(), QStringLiteral("ZentrelForVorlane"));
    EXPECT_EQ(form.size(), QSize(202, 65));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    auto *label1 = form.findChild<QLabel *>(Control::SplashTitle);
    ASSERT_TRUE(label1);
    EXPECT_EQ(label1->text(), QStringLiteral("Zentrel for Vorlane"));
    EXPECT_EQ(label1->pos(), QPoint(62, 41));
    EXPECT_TRUE(label1->font().bold());
    EXPECT_EQ(form.findChild<QLabel *>(Control::SplashIcon)->geometry(), QRect(8, 8, 48, 48));

    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 3000));
    EXPECT_EQ(balloons.count(), 1);
    // Three times the splash time of 100 ms; a timer that repeated would have asked for another
    // balloon by then.
    QTest::qWait(300); // the splash timer does not come back
    EXPECT_EQ(balloons.count(), 1);

    // A later minimise hides the window again, without a balloon.
    form.showNormal();
    form.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 3000));
    EXPECT_EQ(balloons.count(), 1);
}

TEST(MainForm, WithoutATrayTheWindowStaysWithItsMenu) {
    TempAppDir dir;
    MainFormEnvironment env;
    env.mappingNames = uniqueNames();
    env.splashMs = 100;
    // Captured by reference, so that the tray can appear later in the same test.
    bool tray = false;
    env.trayAvailable = [&tray] { return tray; };
    TMainForm form(env);
    QSignalSpy balloons(&form, &TMainForm::balloonRequested);
    form.show();
    auto *hint = form.findChild<QLabel *>(Control::NoTrayHint);
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isHidden()); // the splash is as it always was

    // The window stays visible in this case, so the hint's appearance is the sign that the splash
    // is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hint->isHidden(); }, 3000));
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.windowFlags() & Qt::FramelessWindowHint); // a normal window
    EXPECT_EQ(hint->text(), QStringLiteral("ダブルクリック: 設定　右クリック: メニュー"));
    // The window must have grown enough to hold the hint, to the right as well as below.
    EXPECT_GT(form.height(), hint->geometry().bottom());
    EXPECT_GT(form.width(), hint->geometry().right());
    EXPECT_EQ(form.contextMenuPolicy(), Qt::CustomContextMenu);
    // The icon object exists and is shown, so a tray that appears later gets it.
    ASSERT_TRUE(form.trayIcon());
    EXPECT_TRUE(form.trayIcon()->isVisible());
    EXPECT_EQ(balloons.count(), 0);
    const QStringList info = dir.infoLogLines();
    ASSERT_EQ(info.size(), 1);
    EXPECT_TRUE(info[0].contains(QStringLiteral("-TMainForm.NoTray:no system tray")))
        << info[0].toStdString();

    // Minimised without a tray, it stays in the task bar; the splash timer is done.
    form.setWindowState(Qt::WindowMinimized);
    // A fixed wait, since the point is that nothing happens: the window must neither hide nor log
    // a second line.
    QTest::qWait(300);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(dir.infoLogLines().size(), 1);

    // Once a tray is there, minimising puts it there.
    tray = true;
    // Restored first, so that minimising is a real change of state again.
    form.showNormal();
    form.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 3000));
    // The first balloon of this window: none was asked for while there was no tray.
    EXPECT_EQ(balloons.count(), 1);
}

TEST(MainForm, TrayMenuHasItsThreeItems) {
    TempAppDir dir;
    MainFormEnvironment env;
    env.mappingNames = uniqueNames();
    TMainForm form(env);
    QSignalSpy closes(&form, &TMainForm::closeAccepted);
    auto *n1 = form.findChild<QAction *>(Control::TrayMenuSettings);
    auto *n2 = form.findChild<QAction *>(Control::TrayMenuSeparator);
    auto *n3 = form.findChild<QAction *>(Control::TrayMenuExit);
    // Stops here when an item is missing, because the pointers are used below.
    ASSERT_TRUE(n1 && n2 && n3);
    EXPECT_EQ(n1->text(), QStringLiteral("設定"));
    EXPECT_TRUE(n2->isSeparator());
    EXPECT_EQ(n3->text(), QStringLiteral("終了"));
    // trigger() acts as a choice from the menu without opening it. The signal comes within the
    // call, so no wait is needed.
    n3->trigger();
    EXPECT_EQ(closes.count(), 1);
}

TEST(MainForm, ListensForVorlaneAndStopsAfterClose) {
    TempAppDir dir;
    QTemporaryDir runtime;
    MainFormEnvironment env;
    env.mappingNames = uniqueNames();
    env.socketPath = runtime.filePath(QStringLiteral("TMainForm.ZentrelForVorlane"));
    // The window is never shown in this test: it listens from its construction on.
    TMainForm form(env);
    QSignalSpy closes(&form, &TMainForm::closeAccepted);
    QString error;

    ASSERT_TRUE(SendLinkFrames(env.socketPath, {{WM_LINK_AREA, 123, 0}}, error))
        << error.toStdString();
    // Sending succeeds before the window has handled the message, so the area code has to be
    // awaited.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.link().currentAreaCode() == 123; }, 3000));

    ASSERT_TRUE(SendLinkFrames(env.socketPath, {{WM_LINK_CLOSE, 0, 0}}, error));
    EXPECT_TRUE(QTest::qWaitFor([&] { return closes.count() == 1; }, 3000));
    // Once closing, nobody listens any more: a late message is lost, as on Windows.
    EXPECT_FALSE(SendLinkFrames(env.socketPath, {{WM_LINK_AREA, 7, 0}}, error));
    // Still 123 and not 7: the late message changed nothing.
    EXPECT_EQ(form.link().currentAreaCode(), 123);
}

// A socket the window cannot take leaves one error-log line, the server's.
TEST(MainForm, ASocketThatCannotBeTakenIsLoggedOnce) {
    struct Case {
        const char *what;
        bool taken;     // another window listens there already
        bool notSocket; // a plain file lies in the socket's place
        // How many lines the second window may add to the error log.
        int lines;
    } cases[] = {
        {"a free path", false, false, 0},
        {"another instance listens there", true, false, 1},
        {"a plain file in the way", false, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempAppDir dir;
        QTemporaryDir runtime;
        MainFormEnvironment env;
        env.mappingNames = uniqueNames();
        env.socketPath = runtime.filePath(QStringLiteral("TMainForm.ZentrelForVorlane"));
        // Declared outside the if, so that the first window keeps listening while the second is
        // made. It stays null in the other cases.
        std::unique_ptr<TMainForm> first;
        if (c.taken)
            first = std::make_unique<TMainForm>(env);
        if (c.notSocket) {
            // The file is closed at the end of the block but stays on the disk, in the socket's
            // place.
            QFile plain(env.socketPath);
            ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        }
        // Read after the first window is made, so that only lines added by the second are counted.
        const QStringList before = dir.errorLogLines();
        TMainForm second(env);
        const QStringList added = dir.errorLogLines().mid(before.size());
        ASSERT_EQ(added.size(), c.lines) << added.join(QLatin1Char('\n')).toStdString();
        for (const QString &line : added)
            EXPECT_TRUE(line.contains(QStringLiteral("-MessageServer.Listen:") + env.socketPath))
                << line.toStdString();
    }
}

} // namespace
