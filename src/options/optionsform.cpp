#include "options/optionsform.h"

#include "common/clientreportlog.h"
#include "common/handlerguard.h"
#include "common/logplaces.h"
#include "common/userfolders.h"
#include "options/authpage.h"
#include "options/destinationspage.h"
#include "options/displayform.h"
#include "options/feedpage.h"
#include "options/logpage.h"
#include "options/namedwidget.h"
#include "options/panellines.h"
#include "options/sendconditionpage.h"
#include "options/templatepage.h"
#include "options/userinfopage.h"
#include "posting/postingengine.h"
#include "settings/settingsstore.h"
#include "twitter/twitterbot.h"

#include <QCloseEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

TOptionsForm::TOptionsForm(const OptionsParts &parts, OptionsEnvironment env, QWidget *parent)
    : QWidget(parent), m_parts(parts), m_settings(parts.settings), m_env(std::move(env)) {
    if (!m_env.clock)
        m_env.clock = &Clock::system();
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Zentrel"));
    // Wider than the original window's 422 pixels: nine tabs must show in full.
    setFixedSize(580, 363);
    // A small face like the one the window was laid out for.
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);
    buildPages();
    connectPages();
    connectParts();
    FormCreate();
}

TOptionsForm::~TOptionsForm() {
    FormDestroy();
}

void TOptionsForm::buildPages() {
    m_userInfoPage = new UserInfoPage(m_env.unlockPassword, m_env.askPassword);
    m_eewPage = new TemplatePage(EEWPageConfig());
    m_conditionPage = new SendConditionPage;
    m_kmmPage = new TemplatePage(KMMPageConfig());
    m_quakeInfoPage = new TemplatePage(QuakeInfoPageConfig());
    m_authPage = new AuthPage;
    m_destinationsPage = new DestinationsPage;
    m_feedPage = new FeedPage;
    m_feedPage->setStatusSource(m_parts.feedStatusText);
    m_logPage = new LogPage;

    m_pages = Named<QTabWidget>("PageControl1", this);
    m_pages->setUsesScrollButtons(false);
    m_pages->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 4px 7px; }"));
    m_pages->addTab(m_userInfoPage, QStringLiteral("ユーザ情報"));
    m_pages->addTab(m_eewPage, QStringLiteral("EEW"));
    m_pages->addTab(m_conditionPage, QStringLiteral("送信条件"));
    m_pages->addTab(m_kmmPage, QStringLiteral("強震モニタ"));
    m_pages->addTab(m_quakeInfoPage, QStringLiteral("地震情報"));
    m_pages->addTab(m_authPage, QStringLiteral("アプリ認証"));
    m_pages->addTab(m_destinationsPage, QStringLiteral("投稿先"));
    m_pages->addTab(m_feedPage, QStringLiteral("P2P地震情報"));
    m_pages->addTab(m_logPage, QStringLiteral("ログ"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pages);
    m_logPage->showFolders(CurrentUserFolders());
    m_logPage->setAutostart(m_env.autostartFile, m_env.programFile);

    m_startupCheckTimer = Named<QTimer>("Timer2", this);
    m_startupCheckTimer->setInterval(m_env.startupCheckDelayMs);

    m_destinationsPage->setConnection(m_parts.serviceConnection,
                                      AccountUi{m_parts.openUrl, askTextFor(this)});
}

void TOptionsForm::connectPages() {
    connect(m_startupCheckTimer, &QTimer::timeout, this, &TOptionsForm::onStartupCheckTimer);
    connect(m_userInfoPage, &UserInfoPage::authPageRequested, this,
            [this] { m_pages->setCurrentWidget(m_authPage); });
    connect(m_userInfoPage, &UserInfoPage::accessTokenSet, this, &TOptionsForm::onAccessTokenSet);
    connect(m_authPage, &AuthPage::accessTokenReceived, this, &TOptionsForm::onAccessTokenReceived);
    connect(m_authPage, &AuthPage::notice, this, &TOptionsForm::OutputMemo);
    connect(m_authPage, &AuthPage::apiChosen, this, &TOptionsForm::storePageValues);
    connect(m_eewPage, &TemplatePage::outputExampleRequested, this,
            [this] { outputExample(ReportKind::Eew); });
    connect(m_kmmPage, &TemplatePage::outputExampleRequested, this,
            [this] { outputExample(ReportKind::Kmm); });
    connect(m_quakeInfoPage, &TemplatePage::outputExampleRequested, this,
            [this] { outputExample(ReportKind::QuakeInfo); });
    // Every change on a page goes into the settings at once; the engine reads them there.
    connect(m_eewPage, &TemplatePage::changed, this, &TOptionsForm::storePageValues);
    connect(m_kmmPage, &TemplatePage::changed, this, &TOptionsForm::storePageValues);
    connect(m_quakeInfoPage, &TemplatePage::changed, this, &TOptionsForm::storePageValues);
    connect(m_feedPage, &FeedPage::changed, this, &TOptionsForm::storePageValues);
    connect(m_conditionPage, &SendConditionPage::changed, this, &TOptionsForm::storePageValues);
    connect(m_destinationsPage, &DestinationsPage::settingsChanged, this,
            &TOptionsForm::onDestinationsChanged);
    connect(m_destinationsPage, &DestinationsPage::report, this, &TOptionsForm::showClientReport);
}

void TOptionsForm::connectParts() {
    connect(m_settings, &SettingsStore::changed, this, &TOptionsForm::onSettingsChanged);
    // A write (at the end, after an authorization) takes the edits not yet
    // handed in: the window's position, the token boxes.
    connect(m_settings, &SettingsStore::aboutToWrite, this, &TOptionsForm::storePageValues);
    PostingEngine *engine = m_parts.engine;
    if (!engine)
        return;
    connect(m_authPage, &AuthPage::manualPostRequested, engine, &PostingEngine::postManual);
    connect(m_destinationsPage, &DestinationsPage::testPostRequested, engine,
            [engine](const QString &destination) {
                engine->postManualTo(destination, QStringLiteral("Zentrel のテスト投稿です。"));
            });
    connect(engine, &PostingEngine::postFinished, this, &TOptionsForm::showPostResult);
    connect(engine, &PostingEngine::panelText, m_logPage, &LogPage::addLine);
    // A post may end while the start-up check runs; its report is shown all
    // the same. The core writes it to the logs.
    connect(engine, &PostingEngine::clientReport, this, &TOptionsForm::showReportInPanel);
}

void TOptionsForm::FormCreate() {
    RunHandler(LogPlace::OptionsFormCreate, [this] {
        SSLFirstCheck = false;
        showSettings();
        showWizard();
        m_eewPage->startCounting();
        m_kmmPage->startCounting();
        m_quakeInfoPage->startCounting();
        m_pages->setCurrentWidget(m_userInfoPage);
        m_startupCheckTimer->start();
    });
}

void TOptionsForm::showWizard() {
    TTwitterBot *bot = m_parts.twitterBot;
    m_authPage->setTwitterBot(bot, m_parts.missingCredentials);
    m_logPage->setTwitterBot(bot);
    // A pair found at the start authorizes the client: no wizard then.
    const bool stored = m_settings->twitterTokensInForce().complete();
    m_userInfoPage->setFetchButtonEnabled(!stored);
    m_authPage->showWizardState();
    m_destinationsPage->setTwitterConnected(stored);
}

void TOptionsForm::FormDestroy() {
    RunHandler(LogPlace::OptionsFormDestroy, [this] {
        m_startupCheckTimer->stop();
        m_eewPage->stopCounting();
        m_kmmPage->stopCounting();
        m_quakeInfoPage->stopCounting();
        m_authPage->setTwitterBot(nullptr, QString());
        m_logPage->setTwitterBot(nullptr);
    });
}

// Once, at the window's creation.
void TOptionsForm::showSettings() {
    RunHandler(LogPlace::ReadIni, [this] {
        const OptionsSettings &s = m_settings->settings().options;
        move(s.left, s.top);
        m_userInfoPage->setTokens(s.accessToken, s.accessTokenSecret);
        m_eewPage->setPostingEnabled(s.eewEnabled);
        m_eewPage->setEntries(s.eewTemplate);
        m_kmmPage->setPostingEnabled(s.kmmEnabled);
        m_kmmPage->setEntries(s.kmmTemplate);
        m_conditionPage->setConditionsOn(s.conditionsOn);
        m_conditionPage->load(s.ownConditions, s.useVorlaneCondition);
        showVorlanePopupSet();
        m_authPage->setApi(s.twitterApi);
        m_conditionPage->setOnlyChanges(s.onlyChanges);
        m_conditionPage->setThread(s.thread);
        m_destinationsPage->setSettings(m_settings->settings().destinations);
        showFeedSettings();
    });
}

void TOptionsForm::showFeedSettings() {
    const ZentrelSettings &s = m_settings->settings();
    m_quakeInfoPage->setPostingEnabled(s.quakeInfo.enabled);
    m_quakeInfoPage->setMinIntensity(s.quakeInfo.minScale);
    m_quakeInfoPage->setEntries(s.quakeInfo.entries);
    m_feedPage->setFeedOn(s.feed.enabled);
    m_feedPage->setHost(s.feed.host);
}

void TOptionsForm::storePageValues() {
    RunHandler(LogPlace::WriteIni, [this] {
        ZentrelSettings all = m_settings->settings();
        OptionsSettings &s = all.options;
        s.left = x();
        s.top = y();
        s.accessToken = m_userInfoPage->accessToken();
        s.accessTokenSecret = m_userInfoPage->accessTokenSecret();
        s.eewEnabled = m_eewPage->postingEnabled();
        s.eewTemplate = m_eewPage->entries();
        s.kmmEnabled = m_kmmPage->postingEnabled();
        s.kmmTemplate = m_kmmPage->entries();
        s.conditionsOn = m_conditionPage->conditionsOn();
        s.ownConditions = m_conditionPage->own();
        s.useVorlaneCondition = m_conditionPage->vorlaneSelected();
        s.twitterApi = m_authPage->api();
        s.onlyChanges = m_conditionPage->onlyChanges();
        s.thread = m_conditionPage->thread();
        all.quakeInfo.enabled = m_quakeInfoPage->postingEnabled();
        all.quakeInfo.minScale = m_quakeInfoPage->minIntensity();
        all.quakeInfo.entries = m_quakeInfoPage->entries();
        all.feed.enabled = m_feedPage->feedOn();
        all.feed.host = m_feedPage->host();
        m_settings->setKmmLogOnly(m_kmmPage->logOnly());
        m_settings->setSettings(all);
    });
}

void TOptionsForm::onSettingsChanged() {
    showVorlanePopupSet();
    showDestinationSettings();
    m_destinationsPage->setTwitterConnected(m_settings->twitterTokensInForce().complete());
}

// Vorlane's set as it arrived; shown at once when it is the set in force.
void TOptionsForm::showVorlanePopupSet() {
    const VorlanePopupSet &vorlane = m_settings->vorlanePopupSet();
    if (m_conditionPage->vorlanePopupSet() == vorlane)
        return;
    m_conditionPage->setVorlanePopupSet(vorlane);
    if (m_conditionPage->vorlaneSelected())
        m_conditionPage->SetVorlanePopupCondition();
}

void TOptionsForm::showDestinationSettings() {
    const DestinationSettings &s = m_settings->settings().destinations;
    if (m_destinationsPage->settings() == s)
        return;
    // A refreshed session is kept without a word, so that nothing typed on
    // the page is lost; any other change is shown.
    const BlueskySettings &bluesky = s.bluesky;
    m_destinationsPage->storeBlueskySession(bluesky.accessJwt, bluesky.refreshJwt, bluesky.did);
    if (m_destinationsPage->settings() != s)
        m_destinationsPage->setSettings(s);
}

void TOptionsForm::onDestinationsChanged() {
    ZentrelSettings s = m_settings->settings();
    s.destinations = m_destinationsPage->settings();
    m_settings->setSettings(s);
    m_settings->writeFileNow();
}

void TOptionsForm::onAccessTokenReceived(const QString &token, const QString &secret) {
    m_userInfoPage->setTokens(token, secret);
    m_settings->setTwitterTokensInForce({token, secret});
    // A crash or a kill before the orderly end must not cost the user the
    // authorization just made.
    m_settings->writeFileNow();
}

// ---- What the main window calls ---------------------------------------------

void TOptionsForm::setDisplayForm(TDisplayForm *display) {
    m_displayForm = display;
}

void TOptionsForm::OutputMemo(const QString &text) {
    m_logPage->addLine(NoticePanelLine(m_env.clock->now(), text));
}

void TOptionsForm::addMemoLine(const QString &text) {
    m_logPage->addLine(text);
}

void TOptionsForm::showOptions() {
    m_logPage->showAutostart();
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TOptionsForm::closeEvent(QCloseEvent *event) {
    // Refusing the close keeps the program from ending with its last visible window.
    event->ignore();
    hide();
}

void TOptionsForm::SetVorlanePopupCondition() {
    m_conditionPage->SetVorlanePopupCondition();
}

void TOptionsForm::MessageCallBack(const QString &Text1, const QString &Text2) {
    // The start-up check is a courtesy: its own reports are not shown.
    if (SSLFirstCheck)
        return;
    showClientReport(Text1, Text2);
}

void TOptionsForm::showClientReport(const QString &Text1, const QString &Text2) {
    showReportInPanel(Text1, Text2);
    LogClientReport(Text1, Text2);
}

// Errors go to the error log alone.
void TOptionsForm::showReportInPanel(const QString &Text1, const QString &Text2) {
    if (!Text1.startsWith(TwitterReport::ErrorPrefix))
        m_logPage->addLine(ReportPanelLine(m_env.clock->now(), Text1, Text2));
}

void TOptionsForm::onAccessTokenSet(const QString &token, const QString &secret) {
    RunHandler(LogPlace::AccessTokenSet, [&] {
        m_settings->setTwitterTokensInForce({token, secret});
    });
}

// ---- Timers -------------------------------------------------------------------

void TOptionsForm::onStartupCheckTimer() {
    m_startupCheckTimer->stop();
    TTwitterBot *bot = m_parts.twitterBot;
    if (!bot || bot->busy() || bot->OAuthStep() != osAuthorized)
        return;
    SSLFirstCheck = true;
    try {
        const QString configuration = bot->GetConfiguration();
        if (IsShownConfiguration(configuration, bot->api()))
            m_logPage->addLine(ShownConfiguration(configuration));
    } catch (...) {
        // The check is a courtesy at start; it fails silently.
    }
    SSLFirstCheck = false;
}

// ---- The engine's view ------------------------------------------------------------

void TOptionsForm::outputExample(ReportKind kind) {
    const QString place = kind == ReportKind::Eew         ? LogPlace::EEWExample
                          : kind == ReportKind::QuakeInfo ? LogPlace::QuakeInfoExample
                                                          : LogPlace::KMMExample;
    RunHandler(place, [&] {
        if (!m_parts.engine)
            return;
        storePageValues();
        if (const std::optional<QString> example = m_parts.engine->outputExample(kind))
            showExample(*example);
    });
}

std::function<std::optional<QString>(const QString &)> TOptionsForm::askTextFor(QWidget *parent) {
    return [this, parent](const QString &prompt) -> std::optional<QString> {
        if (!m_env.askText)
            return std::nullopt;
        bool ok = false;
        const QString text = m_env.askText(parent, prompt, &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    };
}

void TOptionsForm::showPostResult(const QString &destination, const Report &report,
                                  const PostOutcome &outcome) {
    const QDateTime now = m_env.clock->now();
    m_destinationsPage->showPostResult(destination, now, outcome.ok, outcome.message,
                                       outcome.accountNote);
    m_logPage->addLine(NoticePanelLine(now, PostResultText(destination, report, outcome)));
}

void TOptionsForm::showExample(const QString &text) {
    if (!m_displayForm)
        return;
    m_displayForm->setText(text);
    m_displayForm->showModal();
}
