#include "options/logpage.h"

#include "common/error.h"
#include "common/handlerguard.h"
#include "common/logplaces.h"
#include "common/userfolders.h"
#include "options/namedwidget.h"
#include "options/panellines.h"
#include "platform/autostart.h"
#include "twitter/twitterbot.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

LogPage::LogPage(QWidget *parent) : QWidget(parent) {
    m_panel = Named<QPlainTextEdit>("Memo1");
    m_panel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_panel->setMaximumBlockCount(MaxLines);
    m_clearButton = Named<QPushButton>("Button2", QStringLiteral("クリア"));
    m_configurationButton = Named<QPushButton>("Button22", QStringLiteral("Configuration"));
    m_folders = Named<QLabel>("FolderLabel");
    m_folders->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_autostartBox = Named<QCheckBox>("AutostartBox", QStringLiteral("ログイン時に起動"));
    m_autostartBox->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_configurationButton);
    buttons->addStretch();
    buttons->addWidget(m_clearButton);
    auto *page = new QVBoxLayout(this);
    page->addWidget(m_panel, 1);
    page->addLayout(buttons);
    page->addWidget(m_folders);
    page->addWidget(m_autostartBox);

    connect(m_clearButton, &QPushButton::clicked, this, &LogPage::onClear);
    connect(m_configurationButton, &QPushButton::clicked, this, &LogPage::onShowConfiguration);
    connect(m_autostartBox, &QCheckBox::toggled, this, &LogPage::onAutostartToggled);
}

void LogPage::addLine(const QString &text) {
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // An empty document already shows one empty line; the first line goes there,
    // even an empty one, so that every line added is a line shown.
    QTextCursor cursor(m_panel->document());
    cursor.movePosition(QTextCursor::End);
    if (m_hasLines)
        cursor.insertBlock();
    cursor.insertText(lines);
    m_hasLines = true;
    m_panel->verticalScrollBar()->setValue(m_panel->verticalScrollBar()->maximum());
}

QString LogPage::text() const {
    return m_panel->toPlainText();
}

void LogPage::onClear() {
    RunHandler(LogPlace::PanelClear, [this] {
        m_panel->clear();
        m_hasLines = false;
    });
}

void LogPage::onShowConfiguration() {
    RunHandler(LogPlace::ShowConfiguration, [this] {
        // A call under way would swallow this one: the click does nothing then.
        if (!m_bot || m_bot->busy() || m_bot->OAuthStep() != osAuthorized)
            return;
        addLine(QString());
        addLine(QStringLiteral("-------- Configuration --------"));
        addLine(ShownConfiguration(m_bot->GetConfiguration()));
        addLine(QString());
    });
}

void LogPage::showFolders(const UserFolders &folders) {
    const QString where = folders.portable
                              ? QStringLiteral("ファイルの場所（プログラムのフォルダ）")
                              : QStringLiteral("ファイルの場所（ユーザのフォルダ）");
    const QStringList lines = {
        where, QStringLiteral("設定: ") + QDir::toNativeSeparators(folders.settingsFile()),
        QStringLiteral("ログ: ") + QDir::toNativeSeparators(folders.logs),
        QStringLiteral("画像: ") + QDir::toNativeSeparators(folders.pictureFolder())};
    m_folders->setText(lines.join(QLatin1Char('\n')));
    m_folders->setToolTip(m_folders->text());
}

void LogPage::setAutostart(const QString &file, const QString &program) {
    m_autostartFile = file;
    m_program = program;
    m_autostartBox->setVisible(!file.isEmpty());
    showAutostart();
}

void LogPage::showAutostart() {
    const QSignalBlocker quiet(m_autostartBox);
    m_autostartBox->setChecked(AutostartEnabled(m_autostartFile));
}

void LogPage::onAutostartToggled(bool on) {
    RunHandler(LogPlace::AutostartToggled, [this, on] {
        // Whatever happens, the box ends up showing whether the entry exists.
        const auto showState = qScopeGuard([this] { showAutostart(); });
        QString error;
        const bool done = on ? EnableAutostart(m_autostartFile, m_program, error)
                             : DisableAutostart(m_autostartFile, error);
        if (!done)
            throw ZentrelError(error);
    });
}
