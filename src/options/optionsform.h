#pragma once

#include "compose/sendcondition.h"
#include "http/serviceendpoint.h"
#include "options/optionsenvironment.h"
#include "posting/postingsettings.h"
#include "posting/report.h"
#include "twitter/twitterconfig.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class IniFile;
class QTabWidget;
class QTimer;
class AuthPage;
class DestinationsPage;
class ServiceDestinations;
class PostingEngine;
class TwitterDestination;
struct TwitterAccount;
class TDisplayForm;
class LogPage;
class SendConditionPage;
class TemplatePage;
class TTwitterBot;
class UserInfoPage;

// The options window: the settings, the send conditions, the two template
// editors, the authorization wizard and the log panel. It is the view of the
// posting engine: it hands the engine the settings whenever they change and
// shows what the engine reports. Creating it is its start-up, destroying it
// writes its settings back into the settings object (not to disk); a token
// pair that step 3 of the wizard brings is written to disk at once. Closing
// it only hides it.
class TOptionsForm : public QWidget {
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

    // A call of the Twitter client or a post of the engine is under way.
    bool twitterBusy() const;
    // Zentrel is closing: the engine stops at once (see PostingEngine::stop()).
    void stopPosting();
    // The Twitter client's report sink.
    void MessageCallBack(const QString &Text1, const QString &Text2);

    // The start-up check; public so that a test can run it at once.
    void onStartupCheckTimer();

    qsizetype queuedRecordCount() const;
    TTwitterBot *TwitterBot() const { return m_twitterBot.get(); }
    // Records from Vorlane are posted: a token pair was stored at start.
    bool automaticPostingOn() const;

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
    void createEngine(bool automaticPosts);
    void connectPages();
    void outputExample(ReportKind kind);
    PostingSettings currentPostingSettings() const;
    TwitterAccount currentTwitterAccount() const;
    void pushPostingSettings();
    void pushTwitterAccount();
    // What every service's connection shares: certificates, time-out, access log.
    ServiceEndpoint serviceConnection() const;
    std::function<std::optional<QString>(const QString &)> askTextFor(QWidget *parent);
    void showPostResult(const QString &destination, const Report &report,
                        const PostOutcome &outcome);
    void writeSettingsNow();
    void onAccessTokenSet(const QString &token, const QString &secret);
    void onApiChosen(TwitterApi api);
    // A client's report in the log panel and the logs.
    void showClientReport(const QString &Text1, const QString &Text2);
    void showExample(const QString &text);
    // Step 3 brought a token pair: shown in the token boxes and stored at once.
    void onAccessTokenReceived(const QString &token, const QString &secret);

    IniFile *m_settingsIni;
    OptionsEnvironment m_env;
    TDisplayForm *m_displayForm = nullptr;

    QTabWidget *m_pages = nullptr;
    UserInfoPage *m_userInfoPage = nullptr;
    TemplatePage *m_eewPage = nullptr;
    SendConditionPage *m_conditionPage = nullptr;
    TemplatePage *m_kmmPage = nullptr;
    AuthPage *m_authPage = nullptr;
    DestinationsPage *m_destinationsPage = nullptr;
    LogPage *m_logPage = nullptr;
    ServiceDestinations *m_serviceDestinations = nullptr;
    QTimer *m_startupCheckTimer = nullptr;

    PostingEngine *m_engine = nullptr;
    TwitterDestination *m_twitterDestination = nullptr; // owned by the engine
    std::unique_ptr<TTwitterBot> m_twitterBot;
    QString m_consumerSecret;
    QString GoogleMapsURL;
    TwitterApi m_twitterApi = TwitterApi::V1_1;
    int m_staleAfterSeconds = PostingSettings::DefaultStaleAfterSeconds;
    bool SSLFirstCheck = false;
    bool TheFirst = true; // being created or destroyed
};
