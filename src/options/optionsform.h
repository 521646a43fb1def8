#pragma once

#include "options/optionsenvironment.h"
#include "options/optionsparts.h"
#include "posting/report.h"

#include <QWidget>
#include <functional>
#include <optional>

class QTabWidget;
class QTimer;
class AuthPage;
class DestinationsPage;
class FeedPage;
class TDisplayForm;
class LogPage;
class SendConditionPage;
class TemplatePage;
class UserInfoPage;

// The options window: the settings, the send conditions, the three template
// editors, the authorization wizard, the destinations, the feed and the log
// panel. It is a view of the
// settings and of the posting engine: what the user changes goes into the
// settings, which the engine reads, and what the engine reports is shown.
// A token pair that step 3 of the wizard brings, and an account connected
// on the page "投稿先", are written to disk at once. Closing it only hides it.
class TOptionsForm : public QWidget {
    Q_OBJECT
public:
    TOptionsForm(const OptionsParts &parts, OptionsEnvironment env, QWidget *parent = nullptr);
    ~TOptionsForm() override;

    // The output-example window, created after this one.
    void setDisplayForm(TDisplayForm *display);
    // A log-panel line with its time stamp.
    void OutputMemo(const QString &text);
    // A log-panel line as it is.
    void addMemoLine(const QString &text);
    // Shows the window (not modal) and brings it to the front.
    void showOptions();
    // Shows Vorlane's set of send conditions as the one in force.
    void SetVorlanePopupCondition();

    // The Twitter client's report sink.
    void MessageCallBack(const QString &Text1, const QString &Text2);

    // The start-up check; public so that a test can run it at once.
    void onStartupCheckTimer();

protected:
    // Closing only hides the window: it lives as long as the program.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildPages();
    void FormCreate();
    void FormDestroy();
    void showSettings();
    void showWizard();
    void connectPages();
    void connectParts();
    void outputExample(ReportKind kind);
    // What the pages hold, into the settings.
    void storePageValues();
    // What changed in the settings elsewhere (Vorlane's set, a Bluesky
    // session, the token pair in force), onto the pages.
    void onSettingsChanged();
    void showVorlanePopupSet();
    void showDestinationSettings();
    // The 地震情報 page and the feed's page, from the settings.
    void showFeedSettings();
    std::function<std::optional<QString>(const QString &)> askTextFor(QWidget *parent);
    void showPostResult(const QString &destination, const Report &report,
                        const PostOutcome &outcome);
    void onAccessTokenSet(const QString &token, const QString &secret);
    void onDestinationsChanged();
    // A client's report in the log panel and the logs.
    void showClientReport(const QString &Text1, const QString &Text2);
    // A destination's report, which the core has logged, in the log panel.
    void showReportInPanel(const QString &Text1, const QString &Text2);
    void showExample(const QString &text);
    // Step 3 brought a token pair: shown in the token boxes and stored at once.
    void onAccessTokenReceived(const QString &token, const QString &secret);

    OptionsParts m_parts;
    SettingsStore *m_settings;
    OptionsEnvironment m_env;
    TDisplayForm *m_displayForm = nullptr;

    QTabWidget *m_pages = nullptr;
    UserInfoPage *m_userInfoPage = nullptr;
    TemplatePage *m_eewPage = nullptr;
    SendConditionPage *m_conditionPage = nullptr;
    TemplatePage *m_kmmPage = nullptr;
    TemplatePage *m_quakeInfoPage = nullptr;
    AuthPage *m_authPage = nullptr;
    DestinationsPage *m_destinationsPage = nullptr;
    FeedPage *m_feedPage = nullptr;
    LogPage *m_logPage = nullptr;
    QTimer *m_startupCheckTimer = nullptr;

    bool SSLFirstCheck = false;
};
