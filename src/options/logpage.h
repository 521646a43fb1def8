#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TTwitterBot;
struct UserFolders;

// The page "ログ": the log panel, its clear button and the button that shows
// the API configuration; beneath them the folders Zentrel's files are in and
// the box that starts Zentrel with the session ("ログイン時に起動"). The panel
// keeps the last MaxLines lines, so that a long run or a flood of messages
// cannot fill the memory.
class LogPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxLines = 5000;

    explicit LogPage(QWidget *parent = nullptr);

    void setTwitterBot(TTwitterBot *bot) { m_bot = bot; }
    // Adds text as it is; each line break in it starts a new line.
    void addLine(const QString &text);
    QString text() const;

    void showFolders(const UserFolders &folders);
    // The autostart entry the box writes and removes, and the program it
    // starts. Without a file the box is hidden.
    void setAutostart(const QString &file, const QString &program);
    // Ticks the box when the entry exists (the window calls it when it opens).
    void showAutostart();

private:
    void onClear();
    void onShowConfiguration();
    void onAutostartToggled(bool on);

    TTwitterBot *m_bot = nullptr;
    bool m_hasLines = false;
    QPlainTextEdit *m_panel;
    QPushButton *m_clearButton;
    QPushButton *m_configurationButton;
    QLabel *m_folders;
    QCheckBox *m_autostartBox;
    QString m_autostartFile, m_program;
};
