#pragma once

#include "app/zentrelcore.h"
#include "common/clock.h"
#include "options/displayform.h"
#include "options/optionsform.h"
#include "platform/inifile.h"
#include "support/tempappdir.h"
#include "twitter/twitterbot.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// A real options window on the offscreen platform, the view of a real core
// (settings, Twitter client, engine) with its settings file in a temporary
// AppDir, a fixed clock and an output-example window. Controls are found by
// their designer names.
class OptionsWindowFixture : public ::testing::Test {
protected:
    OptionsWindowFixture();
    ~OptionsWindowFixture() override;

    // Settings file content for the next create().
    void writeSettings(const QByteArray &text);
    QString settingsText() const;
    // Creates the core and the window as the program does, on the settings file.
    void create();
    // Destroys them and writes the settings file, as an orderly exit does.
    void destroy();
    void restart() {
        destroy();
        create();
    }
    virtual OptionsEnvironment environment();
    virtual CoreEnvironment coreEnvironment();
    SettingsStore &settings() const { return core->settings(); }

    template <class W> W *find(const char *name) const {
        W *widget = form->findChild<W *>(QString::fromLatin1(name));
        if (!widget)
            ADD_FAILURE() << "no control named " << name;
        return widget;
    }
    void click(const char *name) const;
    bool enabled(const char *name) const;
    bool checked(const char *name) const;
    QString text(const char *name) const; // line edit, label or push button
    QStringList items(const char *list) const;
    int selectedRow(const char *list) const;
    void selectRow(const char *list, int row) const;
    QStringList panelLines() const;
    // Runs the event loop until done() holds or ms have passed; done() then.
    static bool waitUntil(const std::function<bool()> &done, int ms = 10000);
    // Until the engine has nothing queued and no post under way.
    bool waitForPosts(int ms = 10000) const;

    // Clicks an output-example button; the text the example window showed, or
    // nothing when it did not open. duringExample runs while it is open.
    std::optional<QString> exampleOf(const char *button,
                                     const std::function<void()> &duringExample = {});

    // The password the unlock dialog is answered with (ok = false: cancelled).
    QString passwordAnswer;
    bool passwordOk = true;
    int passwordAsked = 0;
    QString unlockPassword = QStringLiteral("open-sesame");

    TempAppDir appDir;
    // After both waves of the sample report have arrived.
    FixedClock clock{QDateTime(QDate(2014, 4, 13), QTime(22, 55, 0))};
    std::unique_ptr<IniFile> ini;
    std::unique_ptr<ZentrelCore> core;
    std::unique_ptr<TOptionsForm> form;
    std::unique_ptr<TDisplayForm> display;
};

// The lines of a text as the panel and the example window show them.
QStringList LinesOf(const QString &text);
