/*
 * Runs the whole program inside the test process and checks how its parts meet: the main window's
 * menu, the options window, the settings file and the core's Twitter calls. The fixture gives each
 * program its own folders and mapping names. A test calls start(), works on the windows through
 * their named controls, and watches closeAccepted to learn when the program may end. Settings are
 * read from the file after the program object is destroyed, so a settings file for the start must
 * be written before start().
 */
#include "app/zentrelcore.h"
#include "app/zentrelprogram.h"
#include "common/cipher.h"
#include "options/optionsform.h"
#include "support/apistandin.h"
#include "support/controlnames.h"
#include "support/tempappdir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// One whole program inside the test process, with its own AppDir, runtime
// folder and mapping names.
class ProgramFixture : public ::testing::Test {
protected:
    // Done ahead of each test's body, so the variable already names the test's own folder when
    // start() is called.
    void SetUp() override {
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    }
    void TearDown() override {
        // The program ends first, while the variable still names the folder it was started with.
        m_program.reset();
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    }

    // Takes the environment by value and replaces only its mapping names. The reference returned
    // is valid until endAndReadSettings() or TearDown() destroys the program.
    ZentrelProgram &start(ProgramEnvironment env = {}) {
        const QString suffix = QString::number(QCoreApplication::applicationPid());
        env.mappingNames = {QStringLiteral("/zentrel-program-test-n-") + suffix,
                            QStringLiteral("/zentrel-program-test-t-") + suffix};
        m_program = std::make_unique<ZentrelProgram>(env);
        // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(m_program->start({}));
        return *m_program;
    }

    // Ends the program as the message loop's return would, then reads the file.
    QString endAndReadSettings() {
        m_program.reset();
        return QString::fromUtf8(m_appDir.read(QStringLiteral("Zentrel.ini")));
    }

    // Call it before start(). The file is closed when f goes out of scope, so the text is on the
    // disk by the time the function returns.
    void writeAuthorizedSettings() {
        QFile f(m_appDir.file(QStringLiteral("Zentrel.ini")));
        f.open(QIODevice::WriteOnly);
        f.write(ApiStandin::authorizedMainFormSection().toUtf8());
    }

    TempAppDir m_appDir;
    QTemporaryDir m_runtime;
    QByteArray m_oldRuntime;
    std::unique_ptr<ZentrelProgram> m_program;
};

TEST_F(ProgramFixture, ChangesMadeInTheOptionsWindowSurviveTheExitItem) {
    ZentrelProgram &program = start({.handleSignals = false});
    QSignalSpy closes(program.mainForm(), &TMainForm::closeAccepted);
    auto *eewEnabled = program.optionsForm()->findChild<QCheckBox *>(Control::EEWEnabled);
    ASSERT_TRUE(eewEnabled);
    // The box is ticked without any settings file, so unticking it is a change that the file can
    // show.
    ASSERT_TRUE(eewEnabled->isChecked());
    eewEnabled->setChecked(false);

    program.mainForm()->findChild<QAction *>(Control::TrayMenuExit)->trigger();
    ASSERT_EQ(closes.count(), 1);
    const QString ini = endAndReadSettings();
    EXPECT_TRUE(ini.contains(QStringLiteral("EEWEnabled=0\n"))) << ini.toStdString();
}

TEST_F(ProgramFixture, TerminationSignalClosesLikeTheExitItem) {
    // The handler has to be installed: by default SIGTERM would end the test process itself.
    ZentrelProgram &program = start({.handleSignals = true});
    QSignalSpy closes(program.mainForm(), &TMainForm::closeAccepted);
    program.optionsForm()->findChild<QCheckBox *>(Control::KMMEnabled)->setChecked(true);
    ::raise(SIGTERM);
    // The close comes through the event loop and not within raise(), hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return closes.count() == 1; }, 3000));
    EXPECT_TRUE(endAndReadSettings().contains(QStringLiteral("KMMEnabled=1\n")));
}

TEST_F(ProgramFixture, WithoutATrayTheWindowLeadsToTheOptionsAndTheExit) {
    ProgramEnvironment env;
    env.splashMs = 50;
    env.trayAvailable = [] { return false; };
    env.handleSignals = false;
    ZentrelProgram &program = start(env);
    TMainForm *mainForm = program.mainForm();
    QWidget *options = program.optionsForm();
    QSignalSpy closes(mainForm, &TMainForm::closeAccepted);
    // The frame appears when the splash ends without a tray, so the missing flag marks that
    // moment.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !(mainForm->windowFlags() & Qt::FramelessWindowHint); }, 3000));
    // Qt hides a window whose flags change; the mouse events below need it on the screen again.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainForm));
    EXPECT_FALSE(options->isVisible());

    QTest::mouseDClick(mainForm, Qt::LeftButton, {}, QPoint(100, 30));
    EXPECT_TRUE(options->isVisible());
    options->close(); // hides it

    // The right button brings up the tray's menu on the window.
    QContextMenuEvent rightButton(QContextMenuEvent::Mouse, QPoint(100, 30),
                                  mainForm->mapToGlobal(QPoint(100, 30)));
    // Handed to the window directly, without the window system. The menu is then awaited, since it
    // need not be visible when this call returns.
    QApplication::sendEvent(mainForm, &rightButton);
    auto *menu = mainForm->findChild<QMenu *>(QStringLiteral("PopupMenu1"));
    ASSERT_TRUE(menu);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 3000));
    mainForm->findChild<QAction *>(Control::TrayMenuSettings)->trigger();
    EXPECT_TRUE(options->isVisible());
    mainForm->findChild<QAction *>(Control::TrayMenuExit)->trigger();
    EXPECT_EQ(closes.count(), 1);
    EXPECT_TRUE(m_appDir.infoLogLines()
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("TMainForm.NoTray")));
}

TEST_F(ProgramFixture, CloseWaitsForTheTwitterCallUnderWay) {
    ApiStandin::Options stall;
    stall.faults = {QStringLiteral("stall")};
    // Longer than the client's time-out of 1500 ms, so the call ends because the client gives up
    // and not because an answer arrives.
    stall.stallSeconds = 5;
    ApiStandin standin(stall);
    writeAuthorizedSettings();
    ProgramEnvironment env;
    env.handleSignals = false;
    env.adjustCore = [&standin](CoreEnvironment &o) {
        o.twitter.apiHost = o.twitter.apiHostV2 = o.twitter.webHost = standin.host();
        o.twitter.caFile = standin.caFile();
        o.twitter.timeoutMs = 1500;
        o.consumerKey = ApiStandin::ConsumerKey;
        o.consumerSecretEnciphered = EncryptText(ApiStandin::ConsumerSecret);
    };
    ZentrelProgram &program = start(env);
    TMainForm *mainForm = program.mainForm();
    QSignalSpy closes(mainForm, &TMainForm::closeAccepted);

    program.core()->enqueueRecord(QStringLiteral("3,20240101171500,2"));
    // The post goes out at once and stalls until the client's time-out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return standin.requests().size() == 1; }, 3000));
    EXPECT_TRUE(program.core()->busy());
    // The core is busy, so the request is only noted: closePending() becomes true and
    // closeAccepted has to wait.
    mainForm->requestClose();
    EXPECT_TRUE(mainForm->closePending());
    EXPECT_EQ(closes.count(), 0); // nothing was torn down beneath the call
    // The call gives up after about 1.5 seconds, well inside the 3 seconds allowed here, and the
    // noted close then goes through.
    EXPECT_TRUE(QTest::qWaitFor([&] { return closes.count() == 1; }, 3000));
    EXPECT_FALSE(mainForm->closePending());
}

} // namespace
