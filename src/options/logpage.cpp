#include "options/logpage.h"

#include "common/logplaces.h"
#include "options/handlerguard.h"
#include "options/namedwidget.h"
#include "twitter/twitterbot.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

LogPage::LogPage(QWidget *parent) : QWidget(parent) {
    m_panel = Named<QPlainTextEdit>("Memo1");
    m_panel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_panel->setMaximumBlockCount(MaxLines);
    m_clearButton = Named<QPushButton>("Button2", QStringLiteral("クリア"));
    m_configurationButton = Named<QPushButton>("Button22", QStringLiteral("Configuration"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_configurationButton);
    buttons->addStretch();
    buttons->addWidget(m_clearButton);
    auto *page = new QVBoxLayout(this);
    page->addWidget(m_panel, 1);
    page->addLayout(buttons);

    connect(m_clearButton, &QPushButton::clicked, this, &LogPage::onClear);
    connect(m_configurationButton, &QPushButton::clicked, this, &LogPage::onShowConfiguration);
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
        const QString configuration = m_bot->GetConfiguration();
        addLine(configuration);
        addLine(QString());
    });
}
