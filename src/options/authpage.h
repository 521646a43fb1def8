#pragma once

#include "twitter/twitterconfig.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TTwitterBot;

// The page "アプリ認証": the PIN flow in three steps, and a box for posting by
// hand. Buttons follow the client's step (see WizardButtonsFor); each step
// disables the wizard while its call runs, so no click starts a second call.
class AuthPage : public QWidget {
    Q_OBJECT
public:
    explicit AuthPage(QWidget *parent = nullptr);

    // The client (may be null: then every step does nothing). A non-empty
    // message says the consumer key or secret is missing; step 1 reports it.
    void setTwitterBot(TTwitterBot *bot, const QString &missingCredentials);
    // The buttons for the client's present step.
    void showWizardState();
    QString manualPostText() const;
    // The API choice as the settings give it; emits nothing.
    void setApi(TwitterApi api);
    TwitterApi api() const;

signals:
    // The user chose another API; it applies at once.
    void apiChosen(TwitterApi api);
    // The manual box's text, to be posted.
    void manualPostRequested(const QString &text);
    // Step 3 brought an access token pair.
    void accessTokenReceived(const QString &token, const QString &secret);
    // A notice for the log panel (time-stamped there).
    void notice(const QString &text);

private:
    void buildControls();
    void onStepOne();
    void onStepTwo();
    void onStepThree();
    void onManualPost();
    void onManualClear();
    void onManualTextChanged();
    void disableWizard();
    // Runs one step; afterwards the buttons show the step the client reached.
    void runStep(const std::function<void()> &call, int target);

    TTwitterBot *m_bot = nullptr;
    QString m_missingCredentials;
    bool m_stepFailed = false;
    int FTwitCount = 0;
    QPushButton *m_stepOneButton;
    QPushButton *m_stepTwoButton;
    QLineEdit *m_pinEdit;
    QPushButton *m_stepThreeButton;
    QPlainTextEdit *m_manualText;
    QPushButton *m_postButton;
    QLabel *m_lengthLabel;
    QPushButton *m_clearButton;
    QComboBox *m_apiBox;
};
