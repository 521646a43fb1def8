#pragma once

#include "link/vorlanelink.h"
#include "platform/inifile.h"
#include "platform/messageserver.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QAction;
class QSystemTrayIcon;
class TOptionsForm;
class ZentrelCore;

// What the main window takes from outside: where it listens, which mapping it
// reads, how long the splash stays, whether the desktop has a system tray.
struct MainFormEnvironment {
    QString socketPath;        // empty: do not listen (tests that feed messages directly)
    MappingNames mappingNames; // the names of the shared list
    int splashMs = 3000;
    std::function<bool()> trayAvailable; // empty: ask the desktop
};

// The main window: a small borderless splash for three seconds, then a tray
// icon. Without a system tray it stays open as a small normal window instead,
// whose menu and double-click lead to the options window and the exit. It
// owns the settings object and the link to Vorlane: it listens for Vorlane's
// messages, reads new records from the shared list and hands them to the
// program's core, and hands Vorlane's send conditions to the settings.
class TMainForm : public QWidget, public VorlaneLinkHost {
    Q_OBJECT
public:
    explicit TMainForm(MainFormEnvironment env, QWidget *parent = nullptr);
    ~TMainForm() override;

    // What became of the settings at the end.
    struct SettingsWrite {
        bool written = false;
        QString fileName; // where they were (or were to be) written
    };
    // Stops listening, closes the shared list and writes the settings object
    // to its file (or beside it, when the file was refused at start), telling
    // the user of either detour. Runs once; the destructor calls it when
    // nobody did.
    SettingsWrite FormDestroy();

    IniFile *SettingsIni() const { return m_settingsIni.get(); }
    VorlaneLink &link() { return *m_link; }
    // The core (settings, engine) and the options window are created after
    // this one and destroyed before it.
    void setCore(ZentrelCore *core);
    void setOptionsForm(TOptionsForm *options);

    // Ends the program as the tray's exit item does. Posting stops at once;
    // while a request is still on the wire the end waits for it (within its
    // time-out), so nothing is destroyed beneath it.
    void requestClose();
    bool closePending() const { return m_closeRetry.isActive(); }
    // The tray icon exists from the start, also without a tray: shown, it
    // appears as soon as a tray does.
    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }

    // VorlaneLinkHost
    void OutputMemo(const QString &text) override;
    void addMemoLine(const QString &text) override;
    void showOptionsWindow() override;
    void closeMainWindow() override;
    VorlanePopupSet vorlanePopupSet() const override;
    void setVorlanePopupSet(const VorlanePopupSet &set) override;
    bool vorlanePopupSelected() const override;
    void SetVorlanePopupCondition() override;

signals:
    // The program may end now: every window agrees and no call is under way.
    void closeAccepted();
    // The tray balloon is due (the first time the window goes to the tray).
    void balloonRequested();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void buildSplash();
    void buildTray();
    void listen(const QString &socketPath);
    void goToTray();
    void stayAsWindow();
    void writeNoTrayInfo();
    void onSplashTimer();
    void onSettingsItem();
    void onExitItem();
    void finishClose();

    bool TheFirst = true;
    std::unique_ptr<IniFile> m_settingsIni;
    std::unique_ptr<VorlaneLink> m_link;
    MessageServer m_server;
    ZentrelCore *m_core = nullptr;
    TOptionsForm *m_options = nullptr;

    QLabel *m_icon = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_taglineLabel = nullptr;
    QLabel *m_hintLabel = nullptr;
    QTimer m_splashTimer;
    QSystemTrayIcon *m_trayIcon = nullptr;
    QMenu *m_trayMenu = nullptr;
    std::function<bool()> m_trayAvailable;
    bool m_windowMode = false;

    bool m_closing = false;
    QTimer m_closeRetry;
    bool m_destroyed = false;
    SettingsWrite m_settingsWrite;
};
