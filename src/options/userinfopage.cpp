#include "options/userinfopage.h"

#include "options/handlerguard.h"
#include "options/namedwidget.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A labelled edit: the caption above the box.
void addLabelled(QVBoxLayout *layout, const QString &caption, QLineEdit *box) {
    auto *label = new QLabel(caption);
    label->setBuddy(box);
    layout->addWidget(label);
    layout->addWidget(box);
}

} // namespace

TUserInfoPage::TUserInfoPage(QString unlockPassword, PasswordAsker askPassword, QWidget *parent)
    : QWidget(parent), FUnlockPassword(std::move(unlockPassword)),
      FAskPassword(std::move(askPassword)) {
    UserInfoBox = Named<QGroupBox>("UserInfoBox", QStringLiteral("ユーザ情報"));
    AccessTokenBox = Named<QLineEdit>("AccessTokenBox");
    AccessTokenBox->setReadOnly(true);
    AccessTokenSecretBox = Named<QLineEdit>("AccessTokenSecretBox");
    AccessTokenSecretBox->setReadOnly(true);
    AccessTokenSecretBox->setEchoMode(QLineEdit::Password);
    AccessTokenSecretBox->installEventFilter(this);
    Button1 = Named<QPushButton>("Button1", QStringLiteral("取得"));
    Button23 = Named<QPushButton>("Button23", QStringLiteral("設定"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button23);
    auto *boxes = new QVBoxLayout(UserInfoBox);
    addLabelled(boxes, QStringLiteral("AccessToken"), AccessTokenBox);
    addLabelled(boxes, QStringLiteral("AccessTokenSecret"), AccessTokenSecretBox);
    boxes->addLayout(buttons);
    auto *page = new QVBoxLayout(this);
    page->addWidget(UserInfoBox);
    page->addStretch();

    connect(Button1, &QPushButton::clicked, this, &TUserInfoPage::authPageRequested);
    connect(Button23, &QPushButton::clicked, this,
            [this] { emit accessTokenSet(AccessToken(), AccessTokenSecret()); });
}

QString TUserInfoPage::AccessToken() const {
    return AccessTokenBox->text();
}

QString TUserInfoPage::AccessTokenSecret() const {
    return AccessTokenSecretBox->text();
}

void TUserInfoPage::SetTokens(const QString &token, const QString &secret) {
    AccessTokenBox->setText(token);
    AccessTokenSecretBox->setText(secret);
}

void TUserInfoPage::SetButton1Enabled(bool on) {
    Button1->setEnabled(on);
}

bool TUserInfoPage::Unlocked() const {
    return AccessTokenSecretBox->echoMode() == QLineEdit::Normal;
}

bool TUserInfoPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == AccessTokenSecretBox) {
        if (event->type() == QEvent::MouseButtonPress)
            FShift = static_cast<QMouseEvent *>(event)->modifiers();
        else if (event->type() == QEvent::MouseButtonRelease)
            AccessTokenSecretBoxClick();
    }
    return QWidget::eventFilter(watched, event);
}

void TUserInfoPage::AccessTokenSecretBoxClick() {
    RunHandler(HandlerPlace("AccessTokenSecretBoxClick"), [this] {
        if (!(FShift & Qt::ControlModifier) || FUnlockPassword.isEmpty() || !FAskPassword)
            return;
        FShift = Qt::NoModifier;
        bool ok = false;
        const QString entered = FAskPassword(this, &ok);
        if (ok && entered == FUnlockPassword)
            ToggleUnlock();
    });
}

void TUserInfoPage::ToggleUnlock() {
    const bool unlock = !Unlocked();
    AccessTokenSecretBox->setEchoMode(unlock ? QLineEdit::Normal : QLineEdit::Password);
    AccessTokenBox->setReadOnly(!unlock);
    AccessTokenSecretBox->setReadOnly(!unlock);
}
