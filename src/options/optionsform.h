#pragma once

#include "intake/dispatch.h"
#include "link/vorlanelink.h"
#include "options/optionsenvironment.h"
#include "options/postingpaths.h"

#include <QWidget>
#include <memory>

class IniFile;
class QTabWidget;
class QTimer;
class RecordQueue;
class TAuthPage;
class TDisplayForm;
class TLogPage;
class TSendConditionPage;
class TTemplatePage;
class TTwitterBot;
class TUserInfoPage;

// The options window: the settings, the send conditions, the two template
// editors, the authorization wizard, the log panel, and the posting of the
// queued records. Creating it is its start-up, destroying it writes its
// settings back into the settings object (not to disk). Closing it only hides it.
class TOptionsForm : public QWidget, public DispatchTarget, private TPostingSink {
    Q_OBJECT
public:
    TOptionsForm(IniFile *settingsIni, OptionsEnvironment env, QWidget *parent = nullptr);
    ~TOptionsForm() override;

    // The output-example window, created after this one.
    void SetDisplayForm(TDisplayForm *display);
    // A record line at the tail of the queue; ignored once destruction began.
    void EnqueueRecord(const QString &line);
    // A log-panel line with its time stamp.
    void OutputMemo(const QString &text);
    // A log-panel line as it is.
    void AddMemoLine(const QString &text);
    // Shows the window (not modal) and brings it to the front.
    void ShowOptions();

    // Vorlane's set of send conditions and whether it is in force.
    TVorlanePopupSet VorlanePopupSet() const;
    void SetVorlanePopupSet(const TVorlanePopupSet &set);
    bool VorlanePopupSelected() const;
    void SetVorlanePopupCondition();

    // A call of the Twitter client is under way (it blocks in a nested loop).
    bool TwitterBusy() const;
    // The Twitter client's report sink.
    void MessageCallBack(const QString &Text1, const QString &Text2);

    // The posting paths of a dispatched record.
    void PostTweet(const QString &line) override;
    void PostKMMTweet(const QString &line) override;

    // The dispatch tick and the start-up check; public so that a test can run
    // one tick at a time.
    void Timer1Timer();
    void Timer2Timer();

    qsizetype QueuedRecordCount() const;
    TTwitterBot *TwitterBot() const { return FTwitterBot.get(); }

protected:
    // Closing only hides the window: it lives as long as the program.
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildPages();
    void FormCreate();
    void FormDestroy();
    void ReadIni();
    void WriteIni();
    void CreateTwitterBot();
    void ConnectPages();
    void OutputExample(TTemplatePage *page);
    ComposeContext CurrentComposeContext() const;
    EEWPostSettings CurrentEEWSettings() const;
    KMMPostSettings CurrentKMMSettings() const;
    void Button23Click(const QString &token, const QString &secret);

    // TPostingSink
    void ShowExample(const QString &text) override;
    void AddPanelText(const QString &text) override;
    void PostToTwitter(const QString &text, const QString &picture) override;

    IniFile *FSettingsIni;
    OptionsEnvironment FEnv;
    TDisplayForm *FDisplayForm = nullptr;

    QTabWidget *PageControl1 = nullptr;
    TUserInfoPage *FUserInfoPage = nullptr;
    TTemplatePage *FEEWPage = nullptr;
    TSendConditionPage *FConditionPage = nullptr;
    TTemplatePage *FKMMPage = nullptr;
    TAuthPage *FAuthPage = nullptr;
    TLogPage *FLogPage = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;

    std::unique_ptr<RecordQueue> FRecordQueue;
    std::unique_ptr<TTwitterBot> FTwitterBot;
    QString ConsummerSecret;
    QString GoogleMapsURL;
    bool SSLFirstCheck = false;
    bool TheFirst = true; // being created or destroyed
};
