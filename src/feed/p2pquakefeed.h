#pragma once

#include "feed/feedenvironment.h"
#include "feed/feedintake.h"
#include "feed/feedsettings.h"
#include "feed/feedstatus.h"
#include "feed/reconnectbackoff.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>

class FeedSocket;

// The P2P地震情報 feed as a second source of record lines beside Vorlane's
// link: a WebSocket to wss://<host>/v2/ws, always TLS with the certificate
// verified. Each warning (556) and earthquake information (551) it receives
// becomes one record line, once, unless it is a test or older than the age
// limit. A close, an error or a silence (no answer to a ping after a quiet
// spell) is followed by a new attempt after a growing wait; after a
// reconnect the history is read for what was missed while away. Each
// connect, loss and catch-up is one info-log line. In a build without a
// WebSocket, turning it on is one error-log line and it stays unavailable.
//
// It owns no engine and no settings: it takes a settings value and hands
// out lines and its state.
class P2PQuakeFeed : public QObject {
    Q_OBJECT
public:
    explicit P2PQuakeFeed(FeedEnvironment env = {}, QObject *parent = nullptr);
    ~P2PQuakeFeed() override;

    // Starts, stops or restarts the feed as the settings say. Settings that
    // change neither whether it runs nor where it connects to keep the
    // connection as it is.
    void apply(const FeedSettings &settings);

    FeedStatus status() const { return m_status; }
    // Now on the steady clock that FeedStatus::reconnectAtMs is on.
    qint64 nowMs() const { return m_env.monotonicMs(); }

signals:
    // A record line for the posting engine: an EEW record of Vorlane's
    // layout or an earthquake-information record.
    void recordLine(const QString &line);
    void statusChanged(const FeedStatus &status);

private:
    // What the one timer is waiting for.
    enum class Wait { Nothing, Connect, Quiet, Pong, Reconnect };

    void start();
    void stop();
    void openConnection();
    void dropSocket();
    void onConnected();
    void onDisconnected();
    void onSocketError();
    void onClosing();
    void abortSoon();
    void onText(const QString &text);
    void onBinary();
    void onAlive();
    void onTimer();
    void lost();
    void passOn(const QString &text);
    void catchUp();
    void readHistory();
    void passOnHeld();
    void arm(Wait wait, int ms);
    void setStatus(FeedStatus::Phase phase, qint64 reconnectAtMs = 0);
    QString socketProblem() const;

    FeedEnvironment m_env;
    FeedSettings m_settings;
    FeedIntake m_intake;
    ReconnectBackoff m_backoff;
    QUrl m_base; // https://<host>/
    FeedSocket *m_socket = nullptr;
    QTimer m_timer;
    Wait m_wait = Wait::Nothing;
    FeedStatus m_status;
    QString m_lossReason;
    quint64 m_generation = 0;       // counts the stops, so a catch-up knows it is late
    bool m_connectedBefore = false; // a later connection catches up first
    bool m_failureLogged = false;   // failures to connect are logged once until one succeeds
    bool m_catchingUp = false;
    bool m_catchUpAgain = false;
    QStringList m_held; // live messages that came while the history was read
    int m_heldDropped = 0;
};
