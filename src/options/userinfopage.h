#pragma once

#include <QWidget>
#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;

// The page "ユーザ情報": the stored access token pair. The boxes are read-only
// and the secret is masked; a Ctrl-click on the secret box and the unlock
// password make both editable (and a second time lock them again).
class TUserInfoPage : public QWidget {
    Q_OBJECT
public:
    using PasswordAsker = std::function<QString(QWidget *parent, bool *ok)>;

    // An empty unlock password switches the unlock off.
    TUserInfoPage(QString unlockPassword, PasswordAsker askPassword, QWidget *parent = nullptr);

    QString AccessToken() const;
    QString AccessTokenSecret() const;
    void SetTokens(const QString &token, const QString &secret);
    void SetButton1Enabled(bool on);
    bool Unlocked() const;

signals:
    void authPageRequested();                                         // Button1 "取得"
    void accessTokenSet(const QString &token, const QString &secret); // Button23 "設定"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AccessTokenSecretBoxClick();
    void ToggleUnlock();

    QString FUnlockPassword;
    PasswordAsker FAskPassword;
    Qt::KeyboardModifiers FShift;
    QGroupBox *UserInfoBox;
    QLineEdit *AccessTokenBox;
    QLineEdit *AccessTokenSecretBox;
    QPushButton *Button1;
    QPushButton *Button23;
};
