/*
 * Shows the access token and its secret, locked at first: both boxes are read-only and the secret
 * is masked. A Ctrl+click on the secret box asks for a password, and a match switches between
 * locked and unlocked. The event filter notes the modifiers on press and acts on release. The
 * buttons only emit signals.
 */
#include "options/userinfopage.h"

#include "common/handlerguard.h"
#include "common/logplaces.h"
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

UserInfoPage::UserInfoPage(QString unlockPassword, PasswordAsker askPassword, QWidget *parent)
    : QWidget(parent), m_unlockPassword(std::move(unlockPassword)),
      m_askPassword(std::move(askPassword)) {
    m_userInfoBox = Named<QGroupBox>("UserInfoBox", QStringLiteral("ユーザ情報"));
    m_accessTokenBox = Named<QLineEdit>("AccessTokenBox");
    m_accessTokenBox->setReadOnly(true);
    m_accessTokenSecretBox = Named<QLineEdit>("AccessTokenSecretBox");
    m_accessTokenSecretBox->setReadOnly(true);
    m_accessTokenSecretBox->setEchoMode(QLineEdit::Password);
    // QLineEdit has no clicked signal, so the page watches the box's mouse events itself.
    m_accessTokenSecretBox->installEventFilter(this);
    m_fetchButton = Named<QPushButton>("Button1", QStringLiteral("取得"));
    m_setButton = Named<QPushButton>("Button23", QStringLiteral("設定"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_fetchButton);
    buttons->addWidget(m_setButton);
    auto *boxes = new QVBoxLayout(m_userInfoBox);
    addLabelled(boxes, QStringLiteral("AccessToken"), m_accessTokenBox);
    addLabelled(boxes, QStringLiteral("AccessTokenSecret"), m_accessTokenSecretBox);
    boxes->addLayout(buttons);
    auto *page = new QVBoxLayout(this);
    page->addWidget(m_userInfoBox);
    page->addStretch();

    connect(m_fetchButton, &QPushButton::clicked, this, &UserInfoPage::authPageRequested);
    // The texts are read at the moment of the click, so edits made while unlocked are included.
    connect(m_setButton, &QPushButton::clicked, this,
            [this] { emit accessTokenSet(accessToken(), accessTokenSecret()); });
}

QString UserInfoPage::accessToken() const {
    return m_accessTokenBox->text();
}

QString UserInfoPage::accessTokenSecret() const {
    return m_accessTokenSecretBox->text();
}

// Works while locked too, as read-only stops only the user's editing.
void UserInfoPage::setTokens(const QString &token, const QString &secret) {
    m_accessTokenBox->setText(token);
    m_accessTokenSecretBox->setText(secret);
}

void UserInfoPage::setFetchButtonEnabled(bool on) {
    m_fetchButton->setEnabled(on);
}

// The echo mode is itself the lock state; there is no separate flag to keep in step.
bool UserInfoPage::unlocked() const {
    return m_accessTokenSecretBox->echoMode() == QLineEdit::Normal;
}

bool UserInfoPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_accessTokenSecretBox) {
        // Ctrl counts if it is held at the press, even if it is let go before the release.
        if (event->type() == QEvent::MouseButtonPress)
            FShift = static_cast<QMouseEvent *>(event)->modifiers();
        else if (event->type() == QEvent::MouseButtonRelease)
            onSecretBoxClicked();
    }
    // The event is passed on, so the box still places its cursor and selects text.
    return QWidget::eventFilter(watched, event);
}

void UserInfoPage::onSecretBoxClicked() {
    RunHandler(LogPlace::AccessTokenSecretBoxClick, [this] {
        if (!(FShift & Qt::ControlModifier) || m_unlockPassword.isEmpty() || !m_askPassword)
            return;
        // Cleared before asking, so a release without a new Ctrl press does not ask again.
        FShift = Qt::NoModifier;
        // Starts as false, so an asker that leaves it alone counts as cancelled.
        bool ok = false;
        const QString entered = m_askPassword(this, &ok);
        if (ok && entered == m_unlockPassword)
            toggleUnlock();
    });
}

// The three properties change together. From locked, unlocked() is false, so the secret becomes
// readable and both boxes editable; the next call reverses it.
void UserInfoPage::toggleUnlock() {
    const bool unlock = !unlocked();
    m_accessTokenSecretBox->setEchoMode(unlock ? QLineEdit::Normal : QLineEdit::Password);
    m_accessTokenBox->setReadOnly(!unlock);
    m_accessTokenSecretBox->setReadOnly(!unlock);
}
