#pragma once

#include <QWidget>
#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;

// The page "ユーザ情報": the stored access token pair. The boxes are read-only
// and the secret is masked; a Ctrl-click on the secret box and the unlock
// password make both editable (and a second time lock them again).
class UserInfoPage : public QWidget {
    Q_OBJECT
public:
    using PasswordAsker = std::function<QString(QWidget *parent, bool *ok)>;

    // An empty unlock password switches the unlock off.
    UserInfoPage(QString unlockPassword, PasswordAsker askPassword, QWidget *parent = nullptr);

    QString accessToken() const;
    QString accessTokenSecret() const;
    void setTokens(const QString &token, const QString &secret);
    void setFetchButtonEnabled(bool on);
    bool unlocked() const;

signals:
    void authPageRequested();                                         // "取得"
    void accessTokenSet(const QString &token, const QString &secret); // "設定"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onSecretBoxClicked();
    void toggleUnlock();

    QString m_unlockPassword;
    PasswordAsker m_askPassword;
    Qt::KeyboardModifiers FShift;
    QGroupBox *m_userInfoBox;
    QLineEdit *m_accessTokenBox;
    QLineEdit *m_accessTokenSecretBox;
    QPushButton *m_fetchButton;
    QPushButton *m_setButton;
};
