#pragma once

#include "link/vorlanelink.h"
#include "platform/inifile.h"
#include "platform/messageserver.h"

#include <QTimer>
#include <QWidget>
#include <memory>

class QLabel;
class QMenu;
class QAction;
class QSystemTrayIcon;
class TOptionsForm;

// What the main window takes from outside: where it listens, which mapping it
// reads, how long the splash stays.
struct MainFormEnvironment {
    QString socketPath;     // empty: do not listen (tests that feed messages directly)
    TMMFNames mappingNames; // the names of the shared list
    int splashMs = 3000;
};

// The main window: a small borderless splash for three seconds, then a tray
// icon. It owns the settings object and the link to Vorlane: it listens for
// Vorlane's messages and reads new records from the shared list.
class TMainForm : public QWidget, public TVorlaneLinkHost {
    Q_OBJECT
public:
    explicit TMainForm(MainFormEnvironment env, QWidget *parent = nullptr);
    ~TMainForm() override;

    IniFile *SettingsIni() const { return FSettingsIni.get(); }
    TVorlaneLink &Link() { return *FLink; }
    // The options window is created after this one and destroyed before it.
    void SetOptionsForm(TOptionsForm *options);

    // Ends the program as the tray's exit item does. While a Twitter call is
    // under way the end waits for it, so nothing is destroyed beneath it.
    void RequestClose();
    bool ClosePending() const { return FCloseRetry.isActive(); }

    // TVorlaneLinkHost
    void OutputMemo(const QString &text) override;
    void AddMemoLine(const QString &text) override;
    void ShowOptionsWindow() override;
    void CloseMainWindow() override;
    TVorlanePopupSet VorlanePopupSet() const override;
    void SetVorlanePopupSet(const TVorlanePopupSet &set) override;
    bool VorlanePopupSelected() const override;
    void SetVorlanePopupCondition() override;

signals:
    // The program may end now: every window agrees and no call is under way.
    void closeAccepted();
    // The tray balloon is due (the first time the window goes to the tray).
    void balloonRequested();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildSplash();
    void buildTray();
    void listen(const QString &socketPath);
    void GoToTray();
    void Timer1Timer();
    void N1Click();
    void N3Click();
    void finishClose();

    bool TheFirst = true;
    std::unique_ptr<IniFile> FSettingsIni;
    std::unique_ptr<TVorlaneLink> FLink;
    MessageServer FServer;
    TOptionsForm *FOptions = nullptr;

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QTimer Timer1;
    QSystemTrayIcon *TrayIcon1 = nullptr;
    QMenu *PopupMenu1 = nullptr;

    bool FClosing = false;
    QTimer FCloseRetry;
};
