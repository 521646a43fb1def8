#include "options/displayform.h"

#include "common/handlerguard.h"
#include "common/logplaces.h"
#include "options/namedwidget.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDisplayForm::TDisplayForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DisplayForm"));
    setWindowTitle(QStringLiteral("表示例"));
    setFixedSize(320, 235);
    m_text = Named<QPlainTextEdit>("Memo1");
    m_text->setFixedHeight(193);
    m_okButton = Named<QPushButton>("Button1", QStringLiteral("OK"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 8, 8);
    layout->addWidget(m_text);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(m_okButton, &QPushButton::clicked, this, &TDisplayForm::onOk);
}

void TDisplayForm::setText(const QString &text) {
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setPlainText(lines);
}

QString TDisplayForm::text() const {
    return m_text->toPlainText();
}

void TDisplayForm::showModal() {
    exec();
}

void TDisplayForm::onOk() {
    RunHandler(LogPlace::ExampleClose, [this] { accept(); });
}
