#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class TTwitterBot;

// The page "ログ": the log panel, its clear button and the button that shows
// the API configuration. The panel keeps the last MaxLines lines, so that a
// long run or a flood of messages cannot fill the memory.
class LogPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxLines = 5000;

    explicit LogPage(QWidget *parent = nullptr);

    void setTwitterBot(TTwitterBot *bot) { m_bot = bot; }
    // Adds text as it is; each line break in it starts a new line.
    void addLine(const QString &text);
    QString text() const;

private:
    void onClear();
    void onShowConfiguration();

    TTwitterBot *m_bot = nullptr;
    bool m_hasLines = false;
    QPlainTextEdit *m_panel;
    QPushButton *m_clearButton;
    QPushButton *m_configurationButton;
};
