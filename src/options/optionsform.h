#pragma once

#include "compose/sendcondition.h"
#include "intake/dispatch.h"
#include "options/optionsenvironment.h"
#include "options/postingpaths.h"

#include <QWidget>
#include <memory>

class IniFile;
class QTabWidget;
class QTimer;
class RecordQueue;
class AuthPage;
class TDisplayForm;
class LogPage;
class SendConditionPage;
class TemplatePage;
class TTwitterBot;
class UserInfoPage;

// The options window: the settings, the send conditions, the two template
// editors, the authorization wizard, the log panel, and the posting of the
// queued records. Creating it is its start-up, destroying it writes its
// settings back into the settings object (not to disk); a token pair that
// step 3 of the wizard brings is written to disk at once. Closing it only
// hides it.
class TOptionsForm : public QWidget, public DispatchTarget, private PostingSink {
    Q_OBJECT
public:
    TOptionsForm(IniFile *settingsIni, OptionsEnvironment env, QWidget *parent = nullptr);
    ~TOptionsForm() override;

    // The output-example window, created after this one.
    void setDisplayForm(TDisplayForm *display);
    // A record line at the tail of the queue; ignored once destruction began.
    void enqueueRecord(const QString &line);
    // A log-panel line with its time stamp.
    void OutputMemo(const QString &text);
    // A log-panel line as it is.
    void addMemoLine(const QString &text);
    // Shows the window (not modal) and brings it to the front.
    void showOptions();

    // Vorlane's set of send conditions and whether it is in force.
    VorlanePopupSet vorlanePopupSet() const;
    void setVorlanePopupSet(const VorlanePopupSet &set);
    bool vorlanePopupSelected() const;
    void SetVorlanePopupCondition();

    // A call of the Twitter client is under way (it blocks in a nested loop).
    bool twitterBusy() const;
    // The Twitter client's report sink.
    void MessageCallBack(const QString &Text1, const QString &Text2);

    // The posting paths of a dispatched record.
    void PostTweet(const QString &line) override;
    void PostKMMTweet(const QString &line) override;

    // The dispatch tick and the start-up check; public so that a test can run
    // one tick at a time.
    void onDispatchTimer();
    void onStartupCheckTimer();

    qsizetype queuedRecordCount() const;
    TTwitterBot *TwitterBot() const { return m_twitterBot.get(); }

protected:
    // Closing only hides the window: it lives as long as the program.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildPages();
    void FormCreate();
    void FormDestroy();
    void ReadIni();
    void WriteIni();
    void createTwitterBot();
    void connectPages();
    void outputExample(TemplatePage *page);
    ComposeContext currentComposeContext() const;
    EEWPostSettings currentEEWSettings() const;
    KMMPostSettings currentKMMSettings() const;
    void onAccessTokenSet(const QString &token, const QString &secret);
    // Step 3 brought a token pair: shown in the token boxes and stored at once.
    void onAccessTokenReceived(const QString &token, const QString &secret);

    // PostingSink
    void showExample(const QString &text) override;
    void addPanelText(const QString &text) override;
    void postToTwitter(const QString &text, const QString &picture) override;

    IniFile *m_settingsIni;
    OptionsEnvironment m_env;
    TDisplayForm *m_displayForm = nullptr;

    QTabWidget *m_pages = nullptr;
    UserInfoPage *m_userInfoPage = nullptr;
    TemplatePage *m_eewPage = nullptr;
    SendConditionPage *m_conditionPage = nullptr;
    TemplatePage *m_kmmPage = nullptr;
    AuthPage *m_authPage = nullptr;
    LogPage *m_logPage = nullptr;
    QTimer *m_dispatchTimer = nullptr;
    QTimer *m_startupCheckTimer = nullptr;

    std::unique_ptr<RecordQueue> m_recordQueue;
    std::unique_ptr<TTwitterBot> m_twitterBot;
    QString m_consumerSecret;
    QString GoogleMapsURL;
    bool SSLFirstCheck = false;
    bool TheFirst = true; // being created or destroyed
};
