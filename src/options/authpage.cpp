/*
 * Shows the page that authorizes the app with Twitter in steps and lets the user write a post by
 * hand. The bot holds the state of the authorization; the page reads it through OAuthStep() and
 * derives from it which buttons are enabled. Each step's handler checks that state and then goes
 * through runStep(), which makes the call and refreshes the buttons. The page does not store
 * tokens or send the post itself: it emits them as signals. It needs setTwitterBot() first, and
 * without a bot the steps and the post button do nothing.
 */
#include "options/authpage.h"

#include "common/handlerguard.h"
#include "common/logfile.h"
#include "common/logplaces.h"
#include "common/tweetlength.h"
#include "options/manualpost.h"
#include "options/namedwidget.h"
#include "options/wizardbuttons.h"
#include "twitter/twitterbot.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *hintLabel(const char *name, const QString &text) {
    auto *label = Named<QLabel>(name, text);
    label->setStyleSheet(QStringLiteral("color: gray;"));
    label->setIndent(12);
    return label;
}

QPushButton *stepButton(const char *name) {
    return Named<QPushButton>(name, QStringLiteral("実行"));
}

} // namespace

AuthPage::AuthPage(QWidget *parent) : QWidget(parent) {
    // Comes first, since the connections below need the widgets it creates.
    buildControls();
    connect(m_stepOneButton, &QPushButton::clicked, this, &AuthPage::onStepOne);
    connect(m_stepTwoButton, &QPushButton::clicked, this, &AuthPage::onStepTwo);
    connect(m_stepThreeButton, &QPushButton::clicked, this, &AuthPage::onStepThree);
    connect(m_postButton, &QPushButton::clicked, this, &AuthPage::onManualPost);
    connect(m_clearButton, &QPushButton::clicked, this, &AuthPage::onManualClear);
    connect(m_manualText, &QPlainTextEdit::textChanged, this, &AuthPage::onManualTextChanged);
    // activated fires only when the user picks an entry, not when setApi() changes the index, so
    // loading the settings does not come back as a choice.
    connect(m_apiBox, &QComboBox::activated, this, [this] { emit apiChosen(api()); });
}

void AuthPage::buildControls() {
    m_stepOneButton = stepButton("Button9");
    m_stepTwoButton = stepButton("Button10");
    m_stepThreeButton = stepButton("Button11");
    m_pinEdit = Named<QLineEdit>("Edit2");
    m_manualText = Named<QPlainTextEdit>("Memo2");
    m_manualText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_postButton = Named<QPushButton>("Button3", QStringLiteral("投稿"));
    // Stays off until showWizardState() finds a state in which posting is possible.
    m_postButton->setEnabled(false);
    m_lengthLabel = Named<QLabel>("Label1", ManualPostCaption(0));
    m_clearButton = Named<QPushButton>("Button4", QStringLiteral("クリア"));
    m_apiBox = Named<QComboBox>("ApiBox");
    // Each entry carries its TwitterApi value as data. setApi() and api() go by that value, so the
    // order and the captions can change freely.
    m_apiBox->addItem(QStringLiteral("Twitter API 1.1"), int(TwitterApi::V1_1));
    m_apiBox->addItem(QStringLiteral("X API v2"), int(TwitterApi::V2));
    m_apiBox->setToolTip(
        QStringLiteral("投稿に使う API。今日登録したアプリは X API v2 だけを使えます"));

    // Each step: its caption across the page, then its hint beside its button.
    auto *steps = new QGridLayout;
    steps->setVerticalSpacing(1);
    // The caption column takes the spare width, which keeps the buttons narrow at the right edge.
    steps->setColumnStretch(0, 1);
    // Captions sit in the even rows and span both columns; the odd rows hold the hint in column 0
    // and the button in column 1. Step 4 has a caption only, in row 6.
    steps->addWidget(Named<QLabel>("Label4", QStringLiteral("Step 1: 連携アプリ認証を開始する")), 0,
                     0, 1, 2);
    steps->addWidget(hintLabel("Label17", QStringLiteral("(Request Token を取得します)")), 1, 0);
    steps->addWidget(m_stepOneButton, 1, 1);
    steps->addWidget(Named<QLabel>("Label8", QStringLiteral("Step 2: PIN コードを取得するために "
                                                            "Twitter にログインする")),
                     2, 0, 1, 2);
    steps->addWidget(hintLabel("Label12", QStringLiteral("(規定のブラウザが自動で開きます)")), 3,
                     0);
    steps->addWidget(m_stepTwoButton, 3, 1);
    steps->addWidget(Named<QLabel>("Label9", QStringLiteral("Step 3: PIN コードを入力する")), 4, 0,
                     1, 2);
    auto *pin = new QHBoxLayout;
    pin->addSpacing(12);
    pin->addWidget(Named<QLabel>("Label11", QStringLiteral("PIN:")));
    pin->addWidget(m_pinEdit);
    pin->addWidget(hintLabel("Label18", QStringLiteral("(Access Token を取得します)")));
    steps->addLayout(pin, 5, 0);
    steps->addWidget(m_stepThreeButton, 5, 1);
    steps->addWidget(
        Named<QLabel>("Label10",
                      QStringLiteral("Step 4: 連携アプリ認証が終了しました。投稿できます")),
        6, 0, 1, 2);

    auto *postRow = new QHBoxLayout;
    postRow->addWidget(m_lengthLabel);
    postRow->addStretch();
    postRow->addWidget(m_clearButton);
    postRow->addWidget(m_postButton);

    auto *page = new QVBoxLayout(this);
    page->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->addWidget(
        Named<QLabel>("Label5", QStringLiteral("以下のステップを順番に実行してください。")));
    top->addStretch();
    top->addWidget(Named<QLabel>("ApiLabel", QStringLiteral("API:")));
    top->addWidget(m_apiBox);
    page->addLayout(top);
    page->addLayout(steps);
    // The stretch of 1 gives the text box the height left over when the page grows.
    page->addWidget(m_manualText, 1);
    page->addLayout(postRow);
}

// Only stores the two: the buttons keep their look until showWizardState() is called.
// missingCredentials is the notice step one shows instead of asking for a token; empty means
// nothing is missing.
void AuthPage::setTwitterBot(TTwitterBot *bot, const QString &missingCredentials) {
    m_bot = bot;
    m_missingCredentials = missingCredentials;
}

void AuthPage::showWizardState() {
    // Without a bot there is no state to show, and the buttons stay as they are.
    if (!m_bot)
        return;
    const WizardButtons b = WizardButtonsFor(m_bot->OAuthStep(), m_stepFailed);
    m_stepOneButton->setEnabled(b.step1);
    m_stepTwoButton->setEnabled(b.step2);
    m_stepThreeButton->setEnabled(b.step3);
    m_postButton->setEnabled(b.post);
}

void AuthPage::setApi(TwitterApi api) {
    m_apiBox->setCurrentIndex(m_apiBox->findData(int(api)));
}

TwitterApi AuthPage::api() const {
    // Whatever is not the v2 entry reads as API 1.1.
    return m_apiBox->currentData().toInt() == int(TwitterApi::V2) ? TwitterApi::V2
                                                                  : TwitterApi::V1_1;
}

// The counter and the post both take the text from here, so the length shown is that of the text
// handed on.
QString AuthPage::manualPostText() const {
    return ::ManualPostText(m_manualText->toPlainText());
}

void AuthPage::disableWizard() {
    m_stepOneButton->setEnabled(false);
    m_stepTwoButton->setEnabled(false);
    m_stepThreeButton->setEnabled(false);
}

// Success is judged by the state the bot ends in, not by a return value: step one, for example,
// must end in osRequestTokenReceived, and any other state sets m_stepFailed. The buttons are off
// during the call, and showWizardState() sets them anew afterwards. The caller must have made sure
// that there is a bot.
void AuthPage::runStep(const std::function<void()> &call, int target) {
    disableWizard();
    call();
    m_stepFailed = m_bot->OAuthStep() != target;
    showWizardState();
}

void AuthPage::onStepOne() {
    RunHandler(LogPlace::StepOne, [this] {
        // Asks the same function that enables the button, because step one can be open in more
        // than one situation, a failed step among the things that decide it. Steps two and three
        // each demand one exact state.
        if (!m_bot || m_bot->busy() || !WizardButtonsFor(m_bot->OAuthStep(), m_stepFailed).step1)
            return;
        if (!m_missingCredentials.isEmpty()) {
            // A request without them can only be refused; say what to set instead.
            emit notice(m_missingCredentials);
            WriteErrorLog(LogPlace::StepOne, m_missingCredentials);
            // Leaves before runStep(), so m_stepFailed and the buttons do not change.
            return;
        }
        runStep([this] { m_bot->GetRequestToken(); }, osRequestTokenReceived);
    });
}

void AuthPage::onStepTwo() {
    RunHandler(LogPlace::StepTwo, [this] {
        if (!m_bot || m_bot->busy() || m_bot->OAuthStep() != osRequestTokenReceived)
            return;
        // The state reached here, osRequestVerifier, is the one step three requires, so a PIN
        // cannot be sent before this step has succeeded.
        runStep([this] { m_bot->RequestVerifier(); }, osRequestVerifier);
    });
}

void AuthPage::onStepThree() {
    RunHandler(LogPlace::StepThree, [this] {
        // A PIN of blanks alone is no PIN (the client trims what it sends).
        if (!m_bot || m_bot->busy() || m_bot->OAuthStep() != osRequestVerifier ||
            m_pinEdit->text().trimmed().isEmpty())
            return;
        runStep([this] { m_bot->GetAccessToken(m_pinEdit->text()); }, osAuthorized);
        // A token is of use only together with its secret, so the signal waits until both are
        // there.
        if (!m_bot->AccessToken().isEmpty() && !m_bot->AccessTokenSecret().isEmpty())
            emit accessTokenReceived(m_bot->AccessToken(), m_bot->AccessTokenSecret());
    });
}

void AuthPage::onManualPost() {
    RunHandler(LogPlace::ManualPost, [this] {
        // The post waits in the destination's queue behind any post under way.
        if (!m_bot || m_bot->OAuthStep() != osAuthorized)
            return;
        const QString text = manualPostText();
        // An empty post gets a notice rather than silence, since the button can be enabled while
        // the text box is empty.
        if (ManualPostRouteFor(text) == ManualPostRoute::Nothing) {
            emit notice(EmptyManualPostNotice());
            return;
        }
        emit manualPostRequested(text);
    });
}

void AuthPage::onManualClear() {
    // Clearing fires textChanged, so onManualTextChanged() brings the counter up to date without a
    // call from here.
    RunHandler(LogPlace::ManualClear, [this] { m_manualText->clear(); });
}

void AuthPage::onManualTextChanged() {
    RunHandler(LogPlace::ManualTextChanged, [this] {
        // Counts the text as it would be posted, not as typed, and by the tweet's own way of
        // counting rather than by the length of the string.
        FTwitCount = CountTweetLength(manualPostText());
        m_lengthLabel->setText(ManualPostCaption(FTwitCount));
    });
}
