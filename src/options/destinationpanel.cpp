/*
 * Builds the form for one posting destination: a line edit per account field, an optional
 * visibility choice, a check box and three buttons. The edits sit in a map under their field key,
 * so the owner reads and writes them without knowing the widgets. Clicks leave as signals, and the
 * owner pushes the resulting state back through the setters. The connected flag and the check box
 * together decide which buttons are enabled, and a change of either ends in updateButtons().
 */
#include "options/destinationpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The object name is the service's name plus a suffix: "Mastodon" and "OnBox" give
// "MastodonOnBox", so the same control on several panels stays distinct. The widget starts without
// a parent; the layout it is added to brings it under the panel.
template <class W, class... Args>
W *NamedFor(const QString &service, const char *name, Args &&...args) {
    W *widget = new W(std::forward<Args>(args)...);
    widget->setObjectName(service + QLatin1String(name));
    return widget;
}

} // namespace

DestinationPanel::DestinationPanel(const QString &service, const QList<PanelField> &fields,
                                   const QStringList &visibilities, QWidget *parent)
    : QWidget(parent) {
    auto *form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    for (const PanelField &field : fields) {
        auto *edit = new QLineEdit;
        edit->setObjectName(service + field.key);
        if (field.secret)
            edit->setEchoMode(QLineEdit::Password);
        m_edits.insert(field.key, edit);
        form->addRow(field.label, edit);
    }
    if (!visibilities.isEmpty()) {
        m_visibility = NamedFor<QComboBox>(service, "Visibility");
        m_visibility->addItems(visibilities);
        form->addRow(QStringLiteral("公開範囲"), m_visibility);
        connect(m_visibility, &QComboBox::currentTextChanged, this,
                &DestinationPanel::visibilityChosen);
    }
    m_onBox = NamedFor<QCheckBox>(service, "OnBox", QStringLiteral("投稿する"));
    m_connectButton = NamedFor<QPushButton>(service, "ConnectButton", QStringLiteral("連携"));
    m_disconnectButton = NamedFor<QPushButton>(service, "DisconnectButton", QStringLiteral("解除"));
    m_testPostButton =
        NamedFor<QPushButton>(service, "TestPostButton", QStringLiteral("テスト投稿"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_onBox);
    buttons->addStretch();
    buttons->addWidget(m_connectButton);
    buttons->addWidget(m_disconnectButton);
    buttons->addWidget(m_testPostButton);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addLayout(form);
    page->addLayout(buttons);
    page->addStretch();
    // Has to follow the creation of the box and the buttons, because updateButtons() uses them.
    setConnected(false);

    connect(m_connectButton, &QPushButton::clicked, this, &DestinationPanel::connectRequested);
    connect(m_disconnectButton, &QPushButton::clicked, this,
            &DestinationPanel::disconnectRequested);
    connect(m_testPostButton, &QPushButton::clicked, this, &DestinationPanel::testPostRequested);
    // Connected before the outgoing signal: Qt runs direct slots in the order of connection, so
    // the buttons are already right when the owner hears of the toggle.
    connect(m_onBox, &QCheckBox::toggled, this, &DestinationPanel::updateButtons);
    connect(m_onBox, &QCheckBox::toggled, this, &DestinationPanel::postingOnToggled);
}

// A key the panel has no field for gives an empty string, the same as an empty field.
QString DestinationPanel::value(const QString &key) const {
    const QLineEdit *edit = m_edits.value(key);
    return edit ? edit->text() : QString();
}

void DestinationPanel::setValue(const QString &key, const QString &text) {
    if (QLineEdit *edit = m_edits.value(key))
        edit->setText(text);
}

bool DestinationPanel::postingOn() const {
    return m_onBox->isChecked();
}

void DestinationPanel::setPostingOn(bool on) {
    // Without the blocker, loading settings would look like a click and emit postingOnToggled. It
    // also silences the connection to updateButtons(), hence the direct call below.
    const QSignalBlocker quiet(m_onBox);
    m_onBox->setChecked(on);
    updateButtons();
}

QString DestinationPanel::visibility() const {
    return m_visibility ? m_visibility->currentText() : QString();
}

void DestinationPanel::setVisibility(const QString &visibility) {
    if (!m_visibility)
        return;
    const QSignalBlocker quiet(m_visibility);
    const int index = m_visibility->findText(visibility);
    // findText() gives -1 for a text not among the choices; the first one, the default, is shown
    // then.
    m_visibility->setCurrentIndex(index >= 0 ? index : 0);
}

void DestinationPanel::setConnected(bool connected) {
    // The account's fields name the account connected; 解除 frees them.
    for (QLineEdit *edit : std::as_const(m_edits))
        edit->setReadOnly(connected);
    m_connected = connected;
    updateButtons();
}

void DestinationPanel::updateButtons() {
    m_disconnectButton->setEnabled(m_connected);
    // A destination that is off takes no post: the button would do nothing.
    m_testPostButton->setEnabled(m_connected && m_onBox->isChecked());
}
