#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;

// Why a host typed for the feed cannot be used (not a host name or address
// with an optional port); empty when it can.
QString FeedHostRefusal(const QString &host);

// The page "P2P地震情報": whether the feed runs and which server it connects
// to, where its connection stands (refreshed every second while the page is
// shown), and where its data come from and what they lack.
class FeedPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int StatusRefreshMs = 1000;

    explicit FeedPage(QWidget *parent = nullptr);

    // Where the page reads the connection's state from ("接続中" ...).
    void setStatusSource(std::function<QString()> statusText);

    bool feedOn() const;
    void setFeedOn(bool on);
    QString host() const;
    void setHost(const QString &host);

    // Shows the state as the source tells it now.
    void refreshStatus();

signals:
    // The user turned the feed on or off, or finished editing the host.
    void changed();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showHostRefusal();

    std::function<QString()> m_statusText;
    QCheckBox *m_onBox;
    QLineEdit *m_hostEdit;
    QLabel *m_hostNotice;
    QLabel *m_status;
    QTimer *m_statusTimer;
};
