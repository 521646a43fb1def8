#pragma once

#include "http/serviceendpoint.h"
#include "options/accountconnect.h"
#include "options/destinationstatus.h"
#include "settings/destinationsettings.h"

#include <QMap>
#include <QWidget>

class DestinationPanel;
class QLabel;
class QStackedWidget;
class QTreeWidget;

// The page "投稿先": every destination with its state (connected as whom,
// on or off, the last post's result and time), and below it the selected
// one's account fields and buttons. Connecting runs the service's
// authorization; the page keeps the settings it brought and says so through
// settingsChanged().
class DestinationsPage : public QWidget {
    Q_OBJECT
public:
    static const QString Twitter, Mastodon, Misskey, Bluesky;

    explicit DestinationsPage(QWidget *parent = nullptr);

    // What connecting needs: the shared connection settings and the browser
    // and question the authorizations use.
    void setConnection(const ServiceEndpoint &base, const AccountUi &ui);

    void setSettings(const DestinationSettings &settings);
    DestinationSettings settings() const { return m_settings; }
    // A refreshed Bluesky session, kept without a word to the user.
    void storeBlueskySession(const QString &accessJwt, const QString &refreshJwt,
                             const QString &did);

    void setTwitterConnected(bool connected);
    // accountNote: kept from the post before when empty.
    void showPostResult(const QString &destination, const QDateTime &when, bool ok,
                        const QString &message, const QString &accountNote = {});
    DestinationStatus status(const QString &destination) const;

signals:
    // The accounts or their on boxes changed: store them and post with them.
    void settingsChanged();
    void testPostRequested(const QString &destination);
    // A client report ("Info: place" / "OK" or "Error: place" / why).
    void report(const QString &text1, const QString &text2);

private:
    void buildList();
    void addPanel(const QString &name, DestinationPanel *panel);
    void connectPanels();
    void connectAccount(const QString &name);
    void disconnectAccount(const QString &name);
    void setPostingOn(const QString &name, bool on);
    void setVisibility(const QString &name, const QString &visibility);
    void showSettings();
    void refreshRow(const QString &name);

    DestinationSettings m_settings;
    ServiceEndpoint m_base;
    AccountUi m_ui;
    bool m_connecting = false;
    QMap<QString, DestinationStatus> m_status;
    QMap<QString, DestinationPanel *> m_panels;
    QTreeWidget *m_list;
    QStackedWidget *m_stack;
    QLabel *m_message; // how the last 連携 or 解除 went
};
