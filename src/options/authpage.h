#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TTwitterBot;

// The page "アプリ認証": the PIN flow in three steps, and a box for posting by
// hand. Buttons follow the client's step (see WizardButtonsFor); each step
// disables the wizard while its call runs, so no click starts a second call.
class TAuthPage : public QWidget {
    Q_OBJECT
public:
    explicit TAuthPage(QWidget *parent = nullptr);

    // The client (may be null: then every step does nothing). A non-empty
    // message says the consumer key or secret is missing; step 1 reports it.
    void SetTwitterBot(TTwitterBot *bot, const QString &missingCredentials);
    // The buttons for the client's present step.
    void ShowWizardState();
    QString ManualPostText() const;

signals:
    // Step 3 brought an access token pair.
    void accessTokenReceived(const QString &token, const QString &secret);
    // A notice for the log panel (time-stamped there).
    void notice(const QString &text);

private:
    void BuildControls();
    void Button9Click();
    void Button10Click();
    void Button11Click();
    void Button3Click();
    void Button4Click();
    void Memo2Change();
    void DisableWizard();
    // Runs one step; afterwards the buttons show the step the client reached.
    void RunStep(const std::function<void()> &call, int target);

    TTwitterBot *FBot = nullptr;
    QString FMissingCredentials;
    bool FStepFailed = false;
    int FTwitCount = 0;
    QPushButton *Button9;
    QPushButton *Button10;
    QLineEdit *Edit2;
    QPushButton *Button11;
    QPlainTextEdit *Memo2;
    QPushButton *Button3;
    QLabel *Label1;
    QPushButton *Button4;
};
