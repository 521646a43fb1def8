#include "options/optionsform.h"

#include "common/cipher.h"
#include "common/handlerguard.h"
#include "common/logfile.h"
#include "common/logplaces.h"
#include "common/userfolders.h"
#include "compose/defaults.h"
#include "options/authpage.h"
#include "options/destinationspage.h"
#include "options/displayform.h"
#include "options/logpage.h"
#include "options/namedwidget.h"
#include "options/panellines.h"
#include "options/sendconditionpage.h"
#include "options/servicedestinations.h"
#include "options/templatepage.h"
#include "options/userinfopage.h"
#include "platform/inifile.h"
#include "posting/postingengine.h"
#include "posting/twitterdestination.h"
#include "settings/destinationsettings.h"
#include "settings/optionssettings.h"
#include "twitter/twitterbot.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {

void ShowCipherFailure(const QString &message) {
    QMessageBox::warning(nullptr, QStringLiteral("Zentrel"), message);
}

const QString UserAgent = QStringLiteral("Zentrel for Vorlane v1.0");

void WriteCipherFailureToStderr(const QString &message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

TOptionsForm::TOptionsForm(IniFile *settingsIni, OptionsEnvironment env, QWidget *parent)
    : QWidget(parent), m_settingsIni(settingsIni), m_env(std::move(env)) {
    if (!m_env.clock)
        m_env.clock = &Clock::system();
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Zentrel"));
    setFixedSize(422, 363);
    // A small face like the one the window was laid out for; six pages must fit.
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);
    buildPages();
    connectPages();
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
    m_authPage = new AuthPage;
    m_destinationsPage = new DestinationsPage;
    m_logPage = new LogPage;

    m_pages = Named<QTabWidget>("PageControl1", this);
    m_pages->setUsesScrollButtons(false);
    m_pages->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 4px 7px; }"));
    m_pages->addTab(m_userInfoPage, QStringLiteral("ユーザ情報"));
    m_pages->addTab(m_eewPage, QStringLiteral("EEW"));
    m_pages->addTab(m_conditionPage, QStringLiteral("送信条件"));
    m_pages->addTab(m_kmmPage, QStringLiteral("強震モニタ"));
    m_pages->addTab(m_authPage, QStringLiteral("アプリ認証"));
    m_pages->addTab(m_destinationsPage, QStringLiteral("投稿先"));
    m_pages->addTab(m_logPage, QStringLiteral("ログ"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pages);
    m_logPage->showFolders(CurrentUserFolders());
    m_logPage->setAutostart(m_env.autostartFile, m_env.programFile);

    m_startupCheckTimer = Named<QTimer>("Timer2", this);
    m_startupCheckTimer->setInterval(m_env.startupCheckDelayMs);

    const ServiceEndpoint base = serviceConnection();
    m_destinationsPage->setConnection(base, AccountUi{m_env.twitter.urlOpener, askTextFor(this)});
    m_serviceDestinations = new ServiceDestinations(m_destinationsPage, base, this);
}

void TOptionsForm::connectPages() {
    connect(m_startupCheckTimer, &QTimer::timeout, this, &TOptionsForm::onStartupCheckTimer);
    connect(m_userInfoPage, &UserInfoPage::authPageRequested, this,
            [this] { m_pages->setCurrentWidget(m_authPage); });
    connect(m_userInfoPage, &UserInfoPage::accessTokenSet, this, &TOptionsForm::onAccessTokenSet);
    connect(m_authPage, &AuthPage::accessTokenReceived, this, &TOptionsForm::onAccessTokenReceived);
    connect(m_authPage, &AuthPage::notice, this, &TOptionsForm::OutputMemo);
    connect(m_authPage, &AuthPage::apiChosen, this, &TOptionsForm::onApiChosen);
    connect(m_authPage, &AuthPage::manualPostRequested, this, [this](const QString &text) {
        if (m_engine)
            m_engine->postManual(text);
    });
    connect(m_eewPage, &TemplatePage::outputExampleRequested, this,
            [this] { outputExample(ReportKind::Eew); });
    connect(m_kmmPage, &TemplatePage::outputExampleRequested, this,
            [this] { outputExample(ReportKind::Kmm); });
    // The engine reads the settings from its own copy, renewed on every change.
    connect(m_eewPage, &TemplatePage::changed, this, &TOptionsForm::pushPostingSettings);
    connect(m_kmmPage, &TemplatePage::changed, this, &TOptionsForm::pushPostingSettings);
    connect(m_conditionPage, &SendConditionPage::changed, this, &TOptionsForm::pushPostingSettings);
    connect(m_destinationsPage, &DestinationsPage::report, this, &TOptionsForm::showClientReport);
    connect(m_serviceDestinations, &ServiceDestinations::settingsToStore, this,
            &TOptionsForm::writeSettingsNow);
}

void TOptionsForm::FormCreate() {
    RunHandler(LogPlace::OptionsFormCreate, [this] {
        SSLFirstCheck = false;
        TheFirst = true;
        SetCipherReporter(ShowCipherFailure);
        m_consumerSecret = DecryptText(m_env.consumerSecretEnciphered);
        ReadIni();
        createTwitterBot();
        TheFirst = false;
        m_eewPage->startCounting();
        m_kmmPage->startCounting();
        m_pages->setCurrentWidget(m_userInfoPage);
        m_startupCheckTimer->start();
    });
}

void TOptionsForm::createTwitterBot() {
    RunHandler(LogPlace::OptionsFormCreate, [this] {
        m_twitterBot = std::make_unique<TTwitterBot>(
            m_env.consumerKey, m_consumerSecret,
            [this](const QString &Text1, const QString &Text2) { MessageCallBack(Text1, Text2); },
            m_env.twitter);
        m_twitterBot->setApi(m_twitterApi);
        m_twitterBot->SetUserAgent(UserAgent);
        m_twitterBot->SetLogFilename(CurrentUserFolders().logs +
                                     QStringLiteral("/ZentrelAccess.log"));
        const bool missing = m_env.consumerKey.isEmpty() || m_consumerSecret.isEmpty();
        m_authPage->setTwitterBot(m_twitterBot.get(),
                                  missing ? LogMessage::MissingCredentials : QString());
        m_logPage->setTwitterBot(m_twitterBot.get());

        const QString token = m_userInfoPage->accessToken();
        const QString secret = m_userInfoPage->accessTokenSecret();
        const bool stored = !token.isEmpty() && !secret.isEmpty();
        if (stored)
            m_twitterBot->SetAccessToken(token, secret);
        m_userInfoPage->setFetchButtonEnabled(!stored);
        m_authPage->showWizardState();
        // Automatic posting starts only with a token pair found at start.
        createEngine(stored);
        m_destinationsPage->setTwitterConnected(stored);
    });
}

void TOptionsForm::createEngine(bool automaticPosts) {
    PostingEnvironment env;
    env.clock = m_env.clock;
    env.currentAreaCode = m_env.currentAreaCode;
    env.appDir = CurrentUserFolders().data;
    m_engine = new PostingEngine(std::move(env), this);
    m_engine->setSettings(currentPostingSettings());
    m_twitterDestination = new TwitterDestination(currentTwitterAccount(), automaticPosts);
    m_engine->addDestination(m_twitterDestination);
    m_serviceDestinations->addTo(m_engine);
    connect(m_engine, &PostingEngine::postFinished, this, &TOptionsForm::showPostResult);
    connect(m_engine, &PostingEngine::panelText, m_logPage, &LogPage::addLine);
    // A post may end while the start-up check runs; its report is shown all the same.
    connect(m_engine, &PostingEngine::clientReport, this, &TOptionsForm::showClientReport);
}

void TOptionsForm::FormDestroy() {
    RunHandler(LogPlace::OptionsFormDestroy, [this] {
        TheFirst = true;
        m_startupCheckTimer->stop();
        m_eewPage->stopCounting();
        m_kmmPage->stopCounting();
        // Waits for a post under way, so that its report still reaches the log.
        delete m_engine;
        m_engine = nullptr;
        m_twitterDestination = nullptr;
        m_serviceDestinations->forget();
        m_authPage->setTwitterBot(nullptr, QString());
        m_logPage->setTwitterBot(nullptr);
        m_twitterBot.reset();
        WriteIni();
    });
    SetCipherReporter(WriteCipherFailureToStderr);
}

void TOptionsForm::ReadIni() {
    if (!m_settingsIni)
        return;
    RunHandler(LogPlace::ReadIni, [this] {
        const OptionsSettings s = ReadOptionsSettings(*m_settingsIni);
        move(s.left, s.top);
        m_userInfoPage->setTokens(s.accessToken, s.accessTokenSecret);
        m_eewPage->setPostingEnabled(s.eewEnabled);
        m_eewPage->setEntries(s.eewTemplate);
        GoogleMapsURL = s.googleMapsURL;
        m_kmmPage->setPostingEnabled(s.kmmEnabled);
        m_kmmPage->setEntries(s.kmmTemplate);
        m_conditionPage->setConditionsOn(s.conditionsOn);
        m_conditionPage->load(s.ownConditions, s.useVorlaneCondition);
        m_twitterApi = s.twitterApi;
        m_authPage->setApi(s.twitterApi);
        m_staleAfterSeconds = s.staleAfterSeconds;
        m_conditionPage->setOnlyChanges(s.onlyChanges);
        m_conditionPage->setThread(s.thread);
        m_destinationsPage->setSettings(ReadDestinationSettings(*m_settingsIni));
    });
}

void TOptionsForm::WriteIni() {
    if (!m_settingsIni)
        return;
    RunHandler(LogPlace::WriteIni, [this] {
        OptionsSettings s;
        s.left = x();
        s.top = y();
        s.accessToken = m_userInfoPage->accessToken();
        s.accessTokenSecret = m_userInfoPage->accessTokenSecret();
        s.eewEnabled = m_eewPage->postingEnabled();
        s.eewTemplate = m_eewPage->entries();
        s.googleMapsURL = GoogleMapsURL;
        s.kmmEnabled = m_kmmPage->postingEnabled();
        s.kmmTemplate = m_kmmPage->entries();
        s.conditionsOn = m_conditionPage->conditionsOn();
        s.ownConditions = m_conditionPage->own();
        s.useVorlaneCondition = m_conditionPage->vorlaneSelected();
        s.twitterApi = m_twitterApi;
        s.staleAfterSeconds = m_staleAfterSeconds;
        s.onlyChanges = m_conditionPage->onlyChanges();
        s.thread = m_conditionPage->thread();
        WriteOptionsSettings(*m_settingsIni, s);
        WriteDestinationSettings(*m_settingsIni, m_destinationsPage->settings());
    });
}

void TOptionsForm::onAccessTokenReceived(const QString &token, const QString &secret) {
    m_userInfoPage->setTokens(token, secret);
    pushTwitterAccount();
    writeSettingsNow();
}

void TOptionsForm::writeSettingsNow() {
    // A crash or a kill before the orderly end must not cost the user the
    // authorization just made: the settings file is written now as well.
    WriteIni();
    if (m_settingsIni)
        RunHandler(LogPlace::WriteIni, [this] { m_settingsIni->updateFile(); });
}

// ---- What the main window calls ---------------------------------------------

void TOptionsForm::setDisplayForm(TDisplayForm *display) {
    m_displayForm = display;
}

void TOptionsForm::enqueueRecord(const QString &line) {
    if (TheFirst || !m_engine)
        return;
    m_engine->enqueue(line);
}

qsizetype TOptionsForm::queuedRecordCount() const {
    return m_engine ? m_engine->queuedRecordCount() : 0;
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

VorlanePopupSet TOptionsForm::vorlanePopupSet() const {
    return m_conditionPage->vorlanePopupSet();
}

void TOptionsForm::setVorlanePopupSet(const VorlanePopupSet &set) {
    m_conditionPage->setVorlanePopupSet(set);
    pushPostingSettings();
}

bool TOptionsForm::vorlanePopupSelected() const {
    return m_conditionPage->vorlaneSelected();
}

void TOptionsForm::SetVorlanePopupCondition() {
    m_conditionPage->SetVorlanePopupCondition();
    pushPostingSettings();
}

bool TOptionsForm::automaticPostingOn() const {
    return m_twitterDestination && m_twitterDestination->postsAutomatically();
}

bool TOptionsForm::twitterBusy() const {
    return (m_twitterBot && m_twitterBot->busy()) || (m_engine && m_engine->busy());
}

void TOptionsForm::MessageCallBack(const QString &Text1, const QString &Text2) {
    // The start-up check is a courtesy: its own reports are not shown.
    if (SSLFirstCheck)
        return;
    showClientReport(Text1, Text2);
}

void TOptionsForm::showClientReport(const QString &Text1, const QString &Text2) {
    RunHandler(LogPlace::MessageCallBack, [&] {
        if (Text1.startsWith(TwitterReport::ErrorPrefix)) {
            WriteErrorLog(Text1.mid(TwitterReport::ErrorPrefix.size()), Text2);
            return;
        }
        m_logPage->addLine(ReportPanelLine(m_env.clock->now(), Text1, Text2));
        WriteInfoLog(Text1, Text2);
    });
}

void TOptionsForm::onAccessTokenSet(const QString &token, const QString &secret) {
    RunHandler(LogPlace::AccessTokenSet, [&] {
        if (m_twitterBot)
            m_twitterBot->SetAccessToken(token, secret);
        pushTwitterAccount();
    });
}

void TOptionsForm::onApiChosen(TwitterApi api) {
    m_twitterApi = api;
    if (m_twitterBot)
        m_twitterBot->setApi(api);
    pushTwitterAccount();
}

// ---- Timers -------------------------------------------------------------------

void TOptionsForm::onStartupCheckTimer() {
    m_startupCheckTimer->stop();
    if (!m_twitterBot || m_twitterBot->busy() || m_twitterBot->OAuthStep() != osAuthorized)
        return;
    SSLFirstCheck = true;
    try {
        const QString configuration = m_twitterBot->GetConfiguration();
        if (IsShownConfiguration(configuration, m_twitterBot->api()))
            m_logPage->addLine(configuration);
    } catch (...) {
        // The check is a courtesy at start; it fails silently.
    }
    SSLFirstCheck = false;
}

// ---- The engine's view ------------------------------------------------------------

void TOptionsForm::outputExample(ReportKind kind) {
    RunHandler(kind == ReportKind::Eew ? LogPlace::EEWExample : LogPlace::KMMExample, [&] {
        if (!m_engine)
            return;
        pushPostingSettings();
        if (const std::optional<QString> example = m_engine->outputExample(kind))
            showExample(*example);
    });
}

PostingSettings TOptionsForm::currentPostingSettings() const {
    PostingSettings s;
    s.eew = {m_eewPage->postingEnabled(), m_conditionPage->conditionsOn(),
             m_conditionPage->inForce(), m_eewPage->entries()};
    s.kmm = {m_kmmPage->postingEnabled(), m_kmmPage->logOnly(), m_kmmPage->entries()};
    s.mapsUrl = GoogleMapsURL;
    s.staleAfterSeconds = m_staleAfterSeconds;
    s.onlyChanges = m_conditionPage->onlyChanges();
    s.thread = m_conditionPage->thread();
    return s;
}

void TOptionsForm::pushPostingSettings() {
    if (m_engine)
        m_engine->setSettings(currentPostingSettings());
}

TwitterAccount TOptionsForm::currentTwitterAccount() const {
    TwitterAccount account;
    account.consumerKey = m_env.consumerKey;
    account.consumerSecret = m_consumerSecret;
    account.accessToken = m_userInfoPage->accessToken();
    account.accessTokenSecret = m_userInfoPage->accessTokenSecret();
    account.config = m_env.twitter;
    account.config.api = m_twitterApi;
    account.accessLogFile = CurrentUserFolders().logs + QStringLiteral("/ZentrelAccess.log");
    account.userAgent = UserAgent;
    return account;
}

void TOptionsForm::pushTwitterAccount() {
    const TwitterAccount account = currentTwitterAccount();
    m_destinationsPage->setTwitterConnected(account.authorized());
    if (m_twitterDestination)
        m_twitterDestination->setAccount(account);
}

ServiceEndpoint TOptionsForm::serviceConnection() const {
    ServiceEndpoint base;
    base.http.caFile = m_env.twitter.caFile;
    base.http.timeoutMs = m_env.twitter.timeoutMs;
    base.accessLogFile = CurrentUserFolders().logs + QStringLiteral("/ZentrelAccess.log");
    base.userAgent = UserAgent;
    return base;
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
    m_destinationsPage->showPostResult(destination, now, outcome.ok, outcome.message);
    m_logPage->addLine(NoticePanelLine(now, PostResultText(destination, report, outcome)));
}

void TOptionsForm::showExample(const QString &text) {
    if (!m_displayForm)
        return;
    m_displayForm->setText(text);
    m_displayForm->showModal();
}
