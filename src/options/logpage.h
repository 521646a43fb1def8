#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class TTwitterBot;

// The page "ログ": the log panel, its clear button and the button that shows
// the API configuration.
class TLogPage : public QWidget {
    Q_OBJECT
public:
    explicit TLogPage(QWidget *parent = nullptr);

    void SetTwitterBot(TTwitterBot *bot) { FBot = bot; }
    // Adds text as it is; each line break in it starts a new line.
    void AddLine(const QString &text);
    QString Text() const;

private:
    void Button2Click();
    void Button22Click();

    TTwitterBot *FBot = nullptr;
    bool FHasLines = false;
    QPlainTextEdit *Memo1;
    QPushButton *Button2;
    QPushButton *Button22;
};
