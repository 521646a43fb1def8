#include "options/displayform.h"

#include "options/handlerguard.h"
#include "options/namedwidget.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDisplayForm::TDisplayForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DisplayForm"));
    setWindowTitle(QStringLiteral("表示例"));
    setFixedSize(320, 235);
    Memo1 = Named<QPlainTextEdit>("Memo1");
    Memo1->setFixedHeight(193);
    Button1 = Named<QPushButton>("Button1", QStringLiteral("OK"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 8, 8);
    layout->addWidget(Memo1);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TDisplayForm::Button1Click);
}

void TDisplayForm::SetText(const QString &Text) {
    QString lines = Text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo1->setPlainText(lines);
}

QString TDisplayForm::Text() const {
    return Memo1->toPlainText();
}

void TDisplayForm::ShowModal() {
    exec();
}

void TDisplayForm::Button1Click() {
    RunHandler(QStringLiteral("TDisplayForm.Button1Click"), [this] { accept(); });
}
