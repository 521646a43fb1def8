#pragma once

#include <QList>
#include <QMap>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// One field of a destination's account, named as its settings key.
struct PanelField {
    QString key;   // "Host"; the edit's object name is the service's name and this
    QString label; // "サーバ"
    bool secret = false;
};

// The fields and buttons of one destination on the 投稿先 page: its account
// fields, the visibility of its posts, the "on" box, 連携, 解除 and テスト投稿.
// It only shows values and passes the clicks on.
class DestinationPanel : public QWidget {
    Q_OBJECT
public:
    // visibilities: the choices, the first the default; none for no box.
    DestinationPanel(const QString &service, const QList<PanelField> &fields,
                     const QStringList &visibilities, QWidget *parent = nullptr);

    QString value(const QString &key) const;
    void setValue(const QString &key, const QString &text);
    bool postingOn() const;
    void setPostingOn(bool on);
    QString visibility() const;
    void setVisibility(const QString &visibility);
    // 解除 needs a connected account, テスト投稿 one that is on as well.
    void setConnected(bool connected);

signals:
    void connectRequested();
    void disconnectRequested();
    void testPostRequested();
    void postingOnToggled(bool on);
    void visibilityChosen(const QString &visibility);

private:
    void updateButtons();

    bool m_connected = false;
    QMap<QString, QLineEdit *> m_edits;
    QComboBox *m_visibility = nullptr;
    QCheckBox *m_onBox;
    QPushButton *m_connectButton;
    QPushButton *m_disconnectButton;
    QPushButton *m_testPostButton;
};
