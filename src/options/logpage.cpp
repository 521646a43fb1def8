#include "options/logpage.h"

#include "options/handlerguard.h"
#include "options/namedwidget.h"
#include "twitter/twitterbot.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

TLogPage::TLogPage(QWidget *parent) : QWidget(parent) {
    Memo1 = Named<QPlainTextEdit>("Memo1");
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Button2 = Named<QPushButton>("Button2", QStringLiteral("クリア"));
    Button22 = Named<QPushButton>("Button22", QStringLiteral("Configuration"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button22);
    buttons->addStretch();
    buttons->addWidget(Button2);
    auto *page = new QVBoxLayout(this);
    page->addWidget(Memo1, 1);
    page->addLayout(buttons);

    connect(Button2, &QPushButton::clicked, this, &TLogPage::Button2Click);
    connect(Button22, &QPushButton::clicked, this, &TLogPage::Button22Click);
}

void TLogPage::AddLine(const QString &text) {
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // An empty document already shows one empty line; the first line goes there,
    // even an empty one, so that every line added is a line shown.
    QTextCursor cursor(Memo1->document());
    cursor.movePosition(QTextCursor::End);
    if (FHasLines)
        cursor.insertBlock();
    cursor.insertText(lines);
    FHasLines = true;
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
}

QString TLogPage::Text() const {
    return Memo1->toPlainText();
}

void TLogPage::Button2Click() {
    RunHandler(HandlerPlace("Button2Click"), [this] {
        Memo1->clear();
        FHasLines = false;
    });
}

void TLogPage::Button22Click() {
    RunHandler(HandlerPlace("Button22Click"), [this] {
        // A call under way would swallow this one: the click does nothing then.
        if (!FBot || FBot->Busy() || FBot->OAuthStep() != osAuthorized)
            return;
        AddLine(QString());
        AddLine(QStringLiteral("-------- Configuration --------"));
        const QString configuration = FBot->GetConfiguration();
        AddLine(configuration);
        AddLine(QString());
    });
}
