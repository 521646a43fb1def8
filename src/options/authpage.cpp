#include "options/authpage.h"

#include "common/logfile.h"
#include "common/tweetlength.h"
#include "options/handlerguard.h"
#include "options/manualpost.h"
#include "options/namedwidget.h"
#include "options/wizardbuttons.h"
#include "twitter/twitterbot.h"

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

TAuthPage::TAuthPage(QWidget *parent) : QWidget(parent) {
    BuildControls();
    connect(Button9, &QPushButton::clicked, this, &TAuthPage::Button9Click);
    connect(Button10, &QPushButton::clicked, this, &TAuthPage::Button10Click);
    connect(Button11, &QPushButton::clicked, this, &TAuthPage::Button11Click);
    connect(Button3, &QPushButton::clicked, this, &TAuthPage::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TAuthPage::Button4Click);
    connect(Memo2, &QPlainTextEdit::textChanged, this, &TAuthPage::Memo2Change);
}

void TAuthPage::BuildControls() {
    Button9 = stepButton("Button9");
    Button10 = stepButton("Button10");
    Button11 = stepButton("Button11");
    Edit2 = Named<QLineEdit>("Edit2");
    Memo2 = Named<QPlainTextEdit>("Memo2");
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Button3 = Named<QPushButton>("Button3", QStringLiteral("投稿"));
    Button3->setEnabled(false);
    Label1 = Named<QLabel>("Label1", ManualPostCaption(0));
    Button4 = Named<QPushButton>("Button4", QStringLiteral("クリア"));

    // Each step: its caption across the page, then its hint beside its button.
    auto *steps = new QGridLayout;
    steps->setVerticalSpacing(1);
    steps->setColumnStretch(0, 1);
    steps->addWidget(Named<QLabel>("Label4", QStringLiteral("Step 1: 連携アプリ認証を開始する")), 0,
                     0, 1, 2);
    steps->addWidget(hintLabel("Label17", QStringLiteral("(Request Token を取得します)")), 1, 0);
    steps->addWidget(Button9, 1, 1);
    steps->addWidget(Named<QLabel>("Label8", QStringLiteral("Step 2: PIN コードを取得するために "
                                                            "Twitter にログインする")),
                     2, 0, 1, 2);
    steps->addWidget(hintLabel("Label12", QStringLiteral("(規定のブラウザが自動で開きます)")), 3,
                     0);
    steps->addWidget(Button10, 3, 1);
    steps->addWidget(Named<QLabel>("Label9", QStringLiteral("Step 3: PIN コードを入力する")), 4, 0,
                     1, 2);
    auto *pin = new QHBoxLayout;
    pin->addSpacing(12);
    pin->addWidget(Named<QLabel>("Label11", QStringLiteral("PIN:")));
    pin->addWidget(Edit2);
    pin->addWidget(hintLabel("Label18", QStringLiteral("(Access Token を取得します)")));
    steps->addLayout(pin, 5, 0);
    steps->addWidget(Button11, 5, 1);
    steps->addWidget(
        Named<QLabel>("Label10",
                      QStringLiteral("Step 4: 連携アプリ認証が終了しました。投稿できます")),
        6, 0, 1, 2);

    auto *postRow = new QHBoxLayout;
    postRow->addWidget(Label1);
    postRow->addStretch();
    postRow->addWidget(Button4);
    postRow->addWidget(Button3);

    auto *page = new QVBoxLayout(this);
    page->setSpacing(4);
    page->addWidget(
        Named<QLabel>("Label5", QStringLiteral("以下のステップを順番に実行してください。")));
    page->addLayout(steps);
    page->addWidget(Memo2, 1);
    page->addLayout(postRow);
}

void TAuthPage::SetTwitterBot(TTwitterBot *bot, const QString &missingCredentials) {
    FBot = bot;
    FMissingCredentials = missingCredentials;
}

void TAuthPage::ShowWizardState() {
    if (!FBot)
        return;
    const WizardButtons b = WizardButtonsFor(FBot->OAuthStep(), FStepFailed);
    Button9->setEnabled(b.step1);
    Button10->setEnabled(b.step2);
    Button11->setEnabled(b.step3);
    Button3->setEnabled(b.post);
}

QString TAuthPage::ManualPostText() const {
    return ::ManualPostText(Memo2->toPlainText());
}

void TAuthPage::DisableWizard() {
    Button9->setEnabled(false);
    Button10->setEnabled(false);
    Button11->setEnabled(false);
}

void TAuthPage::RunStep(const std::function<void()> &call, int target) {
    DisableWizard();
    call();
    FStepFailed = FBot->OAuthStep() != target;
    ShowWizardState();
}

void TAuthPage::Button9Click() {
    RunHandler(HandlerPlace("Button9Click"), [this] {
        if (!FBot || FBot->Busy() || !WizardButtonsFor(FBot->OAuthStep(), FStepFailed).step1)
            return;
        if (!FMissingCredentials.isEmpty()) {
            // A request without them can only be refused; say what to set instead.
            emit notice(FMissingCredentials);
            WriteErrorLog(HandlerPlace("Button9Click"), FMissingCredentials);
            return;
        }
        RunStep([this] { FBot->GetRequestToken(); }, osRequestTokenReceived);
    });
}

void TAuthPage::Button10Click() {
    RunHandler(HandlerPlace("Button10Click"), [this] {
        if (!FBot || FBot->Busy() || FBot->OAuthStep() != osRequestTokenReceived)
            return;
        RunStep([this] { FBot->RequestVerifier(); }, osRequestVerifier);
    });
}

void TAuthPage::Button11Click() {
    RunHandler(HandlerPlace("Button11Click"), [this] {
        if (!FBot || FBot->Busy() || FBot->OAuthStep() != osRequestVerifier ||
            Edit2->text().isEmpty())
            return;
        RunStep([this] { FBot->GetAccessToken(Edit2->text()); }, osAuthorized);
        if (!FBot->AccessToken().isEmpty() && !FBot->AccessTokenSecret().isEmpty())
            emit accessTokenReceived(FBot->AccessToken(), FBot->AccessTokenSecret());
    });
}

void TAuthPage::Button3Click() {
    RunHandler(HandlerPlace("Button3Click"), [this] {
        // A call under way would swallow this one: the click does nothing then.
        if (!FBot || FBot->Busy() || FBot->OAuthStep() != osAuthorized)
            return;
        const QString text = ManualPostText();
        if (NeedsBigPost(text))
            FBot->PostTweetBig(text);
        else
            FBot->PostTweet(text);
    });
}

void TAuthPage::Button4Click() {
    RunHandler(HandlerPlace("Button4Click"), [this] { Memo2->clear(); });
}

void TAuthPage::Memo2Change() {
    RunHandler(HandlerPlace("Memo2Change"), [this] {
        FTwitCount = CountTweetLength(ManualPostText());
        Label1->setText(ManualPostCaption(FTwitCount));
    });
}
