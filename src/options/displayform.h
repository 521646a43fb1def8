#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The output-example window: shows what a sample report would produce.
// Created hidden; each example sets its text and shows it modally.
class TDisplayForm : public QDialog {
    Q_OBJECT
public:
    explicit TDisplayForm(QWidget *parent = nullptr);

    // Replaces the whole text; line breaks start new lines.
    void setText(const QString &text);
    QString text() const;
    // Shows the window modally until "OK" closes it.
    void showModal();

private:
    void onOk();

    QPlainTextEdit *m_text;
    QPushButton *m_okButton;
};
