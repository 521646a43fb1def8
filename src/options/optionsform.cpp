#include "options/optionsform.h"

#include "common/appdir.h"
#include "common/cipher.h"
#include "common/logfile.h"
#include "compose/defaults.h"
#include "intake/recordqueue.h"
#include "options/authpage.h"
#include "options/displayform.h"
#include "options/handlerguard.h"
#include "options/logpage.h"
#include "options/namedwidget.h"
#include "options/optionssettings.h"
#include "options/panellines.h"
#include "options/sendconditionpage.h"
#include "options/templatepage.h"
#include "options/userinfopage.h"
#include "platform/inifile.h"
#include "twitter/twitterbot.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {

const QString MissingCredentials =
    QStringLiteral("Error: GetRequestToken: the consumer key or the consumer secret is not set "
                   "(ZENTREL_CONSUMER_KEY, ZENTREL_CONSUMER_SECRET)");

void ShowCipherFailure(const QString &message) {
    QMessageBox::warning(nullptr, QStringLiteral("Zentrel"), message);
}

void WriteCipherFailureToStderr(const QString &message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

TOptionsForm::TOptionsForm(IniFile *settingsIni, OptionsEnvironment env, QWidget *parent)
    : QWidget(parent), FSettingsIni(settingsIni), FEnv(std::move(env)) {
    if (!FEnv.clock)
        FEnv.clock = &Clock::system();
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Zentrel"));
    setFixedSize(422, 363);
    // A small face like the one the window was laid out for; six pages must fit.
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);
    BuildPages();
    ConnectPages();
    FormCreate();
}

TOptionsForm::~TOptionsForm() {
    FormDestroy();
}

void TOptionsForm::BuildPages() {
    FUserInfoPage = new TUserInfoPage(FEnv.unlockPassword, FEnv.askPassword);
    FEEWPage = new TTemplatePage(EEWPageConfig());
    FConditionPage = new TSendConditionPage;
    FKMMPage = new TTemplatePage(KMMPageConfig());
    FAuthPage = new TAuthPage;
    FLogPage = new TLogPage;

    PageControl1 = Named<QTabWidget>("PageControl1", this);
    PageControl1->setUsesScrollButtons(false);
    PageControl1->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 4px 7px; }"));
    PageControl1->addTab(FUserInfoPage, QStringLiteral("ユーザ情報"));
    PageControl1->addTab(FEEWPage, QStringLiteral("EEW"));
    PageControl1->addTab(FConditionPage, QStringLiteral("送信条件"));
    PageControl1->addTab(FKMMPage, QStringLiteral("強震モニタ"));
    PageControl1->addTab(FAuthPage, QStringLiteral("アプリ認証"));
    PageControl1->addTab(FLogPage, QStringLiteral("ログ"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(PageControl1);

    Timer1 = Named<QTimer>("Timer1", this);
    Timer1->setInterval(FEnv.dispatchIntervalMs);
    Timer2 = Named<QTimer>("Timer2", this);
    Timer2->setInterval(FEnv.startupCheckDelayMs);
}

void TOptionsForm::ConnectPages() {
    connect(Timer1, &QTimer::timeout, this, &TOptionsForm::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TOptionsForm::Timer2Timer);
    connect(FUserInfoPage, &TUserInfoPage::authPageRequested, this,
            [this] { PageControl1->setCurrentWidget(FAuthPage); });
    connect(FUserInfoPage, &TUserInfoPage::accessTokenSet, this, &TOptionsForm::Button23Click);
    connect(FAuthPage, &TAuthPage::accessTokenReceived, FUserInfoPage, &TUserInfoPage::SetTokens);
    connect(FAuthPage, &TAuthPage::notice, this, &TOptionsForm::OutputMemo);
    connect(FEEWPage, &TTemplatePage::outputExampleRequested, this,
            [this] { OutputExample(FEEWPage); });
    connect(FKMMPage, &TTemplatePage::outputExampleRequested, this,
            [this] { OutputExample(FKMMPage); });
}

void TOptionsForm::FormCreate() {
    RunHandler(HandlerPlace("FormCreate"), [this] {
        SSLFirstCheck = false;
        TheFirst = true;
        SetCipherReporter(ShowCipherFailure);
        ConsummerSecret = DecryptText(FEnv.consumerSecretEnciphered);
        ReadIni();
        FRecordQueue = std::make_unique<RecordQueue>();
        CreateTwitterBot();
        TheFirst = false;
        FEEWPage->StartCounting();
        FKMMPage->StartCounting();
        PageControl1->setCurrentWidget(FUserInfoPage);
        Timer2->start();
    });
}

void TOptionsForm::CreateTwitterBot() {
    RunHandler(HandlerPlace("FormCreate"), [this] {
        FTwitterBot = std::make_unique<TTwitterBot>(
            FEnv.consumerKey, ConsummerSecret,
            [this](const QString &Text1, const QString &Text2) { MessageCallBack(Text1, Text2); },
            FEnv.twitter);
        FTwitterBot->SetUserAgent(QStringLiteral("Zentrel for Vorlane v1.0"));
        FTwitterBot->SetLogFilename(AppFilePath(QStringLiteral("ZentrelAccess.log")));
        const bool missing = FEnv.consumerKey.isEmpty() || ConsummerSecret.isEmpty();
        FAuthPage->SetTwitterBot(FTwitterBot.get(), missing ? MissingCredentials : QString());
        FLogPage->SetTwitterBot(FTwitterBot.get());

        const QString token = FUserInfoPage->AccessToken();
        const QString secret = FUserInfoPage->AccessTokenSecret();
        const bool stored = !token.isEmpty() && !secret.isEmpty();
        if (stored)
            FTwitterBot->SetAccessToken(token, secret);
        FUserInfoPage->SetButton1Enabled(!stored);
        FAuthPage->ShowWizardState();
        // Automatic posting starts only with a token pair found at start.
        if (stored)
            Timer1->start();
    });
}

void TOptionsForm::FormDestroy() {
    RunHandler(HandlerPlace("FormDestroy"), [this] {
        TheFirst = true;
        Timer1->stop();
        Timer2->stop();
        FEEWPage->StopCounting();
        FKMMPage->StopCounting();
        FRecordQueue.reset();
        FAuthPage->SetTwitterBot(nullptr, QString());
        FLogPage->SetTwitterBot(nullptr);
        FTwitterBot.reset();
        WriteIni();
    });
    SetCipherReporter(WriteCipherFailureToStderr);
}

void TOptionsForm::ReadIni() {
    if (!FSettingsIni)
        return;
    RunHandler(HandlerPlace("ReadIni"), [this] {
        const OptionsSettings s = ReadOptionsSettings(*FSettingsIni);
        move(s.left, s.top);
        FUserInfoPage->SetTokens(s.accessToken, s.accessTokenSecret);
        FEEWPage->SetPostingEnabled(s.eewEnabled);
        FEEWPage->SetEntries(s.eewTemplate);
        GoogleMapsURL = s.googleMapsURL;
        FKMMPage->SetPostingEnabled(s.kmmEnabled);
        FKMMPage->SetEntries(s.kmmTemplate);
        FConditionPage->SetConditionsOn(s.conditionsOn);
        FConditionPage->Load(s.ownConditions, s.useVorlaneCondition);
    });
}

void TOptionsForm::WriteIni() {
    if (!FSettingsIni)
        return;
    RunHandler(HandlerPlace("WriteIni"), [this] {
        OptionsSettings s;
        s.left = x();
        s.top = y();
        s.accessToken = FUserInfoPage->AccessToken();
        s.accessTokenSecret = FUserInfoPage->AccessTokenSecret();
        s.eewEnabled = FEEWPage->PostingEnabled();
        s.eewTemplate = FEEWPage->Entries();
        s.googleMapsURL = GoogleMapsURL;
        s.kmmEnabled = FKMMPage->PostingEnabled();
        s.kmmTemplate = FKMMPage->Entries();
        s.conditionsOn = FConditionPage->ConditionsOn();
        s.ownConditions = FConditionPage->Own();
        s.useVorlaneCondition = FConditionPage->VorlaneSelected();
        WriteOptionsSettings(*FSettingsIni, s);
    });
}

// ---- What the main window calls ---------------------------------------------

void TOptionsForm::SetDisplayForm(TDisplayForm *display) {
    FDisplayForm = display;
}

void TOptionsForm::EnqueueRecord(const QString &line) {
    if (TheFirst || !FRecordQueue)
        return;
    FRecordQueue->Add(line);
}

qsizetype TOptionsForm::QueuedRecordCount() const {
    return FRecordQueue ? FRecordQueue->Count() : 0;
}

void TOptionsForm::OutputMemo(const QString &text) {
    FLogPage->AddLine(NoticePanelLine(FEnv.clock->now(), text));
}

void TOptionsForm::AddMemoLine(const QString &text) {
    FLogPage->AddLine(text);
}

void TOptionsForm::ShowOptions() {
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

TVorlanePopupSet TOptionsForm::VorlanePopupSet() const {
    return FConditionPage->VorlanePopupSet();
}

void TOptionsForm::SetVorlanePopupSet(const TVorlanePopupSet &set) {
    FConditionPage->SetVorlanePopupSet(set);
}

bool TOptionsForm::VorlanePopupSelected() const {
    return FConditionPage->VorlaneSelected();
}

void TOptionsForm::SetVorlanePopupCondition() {
    FConditionPage->SetVorlanePopupCondition();
}

bool TOptionsForm::TwitterBusy() const {
    return FTwitterBot && FTwitterBot->Busy();
}

void TOptionsForm::MessageCallBack(const QString &Text1, const QString &Text2) {
    RunHandler(HandlerPlace("MessageCallBack"), [&] {
        if (SSLFirstCheck)
            return;
        const QString errorPrefix = QStringLiteral("Error: ");
        if (Text1.startsWith(errorPrefix)) {
            WriteErrorLog(Text1.mid(errorPrefix.size()), Text2);
            return;
        }
        FLogPage->AddLine(ReportPanelLine(FEnv.clock->now(), Text1, Text2));
        WriteInfoLog(Text1, Text2);
    });
}

void TOptionsForm::Button23Click(const QString &token, const QString &secret) {
    RunHandler(HandlerPlace("Button23Click"), [&] {
        if (FTwitterBot)
            FTwitterBot->SetAccessToken(token, secret);
    });
}

// ---- Timers -------------------------------------------------------------------

void TOptionsForm::Timer1Timer() {
    const bool running = Timer1->isActive();
    Timer1->stop();
    RunHandler(QStringLiteral("TOptionsForm.MakeList.Timer1Timer"), [this] {
        // While the client is busy the line stays queued for a later tick.
        if (FRecordQueue)
            DispatchTick(*FRecordQueue, FTwitterBot && !FTwitterBot->Busy(), *this);
    });
    if (running && !TheFirst)
        Timer1->start();
}

void TOptionsForm::Timer2Timer() {
    Timer2->stop();
    if (!FTwitterBot || FTwitterBot->Busy() || FTwitterBot->OAuthStep() != osAuthorized)
        return;
    SSLFirstCheck = true;
    try {
        const QString configuration = FTwitterBot->GetConfiguration();
        if (IsShownConfiguration(configuration))
            FLogPage->AddLine(configuration);
    } catch (...) {
        // The check is a courtesy at start; it fails silently.
    }
    SSLFirstCheck = false;
}

// ---- Posting ------------------------------------------------------------------

void TOptionsForm::PostTweet(const QString &line) {
    PostEEWRecord(line, CurrentEEWSettings(), CurrentComposeContext(), TDelivery::Post, *this);
}

void TOptionsForm::PostKMMTweet(const QString &line) {
    PostKMMRecord(line, CurrentKMMSettings(), CurrentComposeContext(), TDelivery::Post, *this);
}

void TOptionsForm::OutputExample(TTemplatePage *page) {
    const bool eew = page == FEEWPage;
    RunHandler(HandlerPlace(eew ? "Button13Click" : "Button21Click"), [this, eew] {
        if (eew)
            PostEEWRecord(EEWSampleRecord(), CurrentEEWSettings(), CurrentComposeContext(),
                          TDelivery::Example, *this);
        else
            PostKMMRecord(KMMSampleRecord(), CurrentKMMSettings(), CurrentComposeContext(),
                          TDelivery::Example, *this);
    });
}

ComposeContext TOptionsForm::CurrentComposeContext() const {
    const int area = FEnv.currentAreaCode ? FEnv.currentAreaCode() : DefaultAreaCode;
    return ComposeContext{*FEnv.clock, area, GoogleMapsURL, AppDir()};
}

EEWPostSettings TOptionsForm::CurrentEEWSettings() const {
    return {FEEWPage->PostingEnabled(), FConditionPage->ConditionsOn(), FConditionPage->InForce(),
            FEEWPage->Entries()};
}

KMMPostSettings TOptionsForm::CurrentKMMSettings() const {
    return {FKMMPage->PostingEnabled(), FKMMPage->LogOnly(), FKMMPage->Entries()};
}

void TOptionsForm::ShowExample(const QString &text) {
    if (!FDisplayForm)
        return;
    FDisplayForm->SetText(text);
    FDisplayForm->ShowModal();
}

void TOptionsForm::AddPanelText(const QString &text) {
    FLogPage->AddLine(text);
}

void TOptionsForm::PostToTwitter(const QString &text, const QString &picture) {
    if (!FTwitterBot)
        return;
    if (picture.isEmpty())
        FTwitterBot->PostTweet(text);
    else
        FTwitterBot->PostTweet(text, picture);
}
