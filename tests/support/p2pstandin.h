#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs the P2P地震情報 stand-in (tools/p2p-standin) on 127.0.0.1 for the
// lifetime of the object: the WebSocket /v2/ws and /v2/history over TLS on
// the API stand-ins' kind of certificates, told what to send and how to
// misbehave through its control port.
class P2PStandin {
public:
    // certDir: where the certificates are made, or found when another
    // stand-in made them there (one CA for all); empty: a folder of its own.
    explicit P2PStandin(const QString &certDir = QString());
    ~P2PStandin();
    P2PStandin(const P2PStandin &) = delete;
    P2PStandin &operator=(const P2PStandin &) = delete;

    QString host() const; // "127.0.0.1:<port>"
    QString caFile() const { return m_caFile; }

    // Pushes the messages to every connected client and keeps them for the
    // history; returns how many clients were connected.
    int send(const QJsonArray &messages);
    // Keeps them for the history only, as if sent while nobody listened.
    void addHistory(const QJsonArray &messages);
    // Stream faults act at once on every open connection ("drop", "silent",
    // "repeat", "garbage:not-json", ...); connection and history faults
    // ("refuse", "untrusted", "history-status:500", ...) wait for the next.
    void fault(const QStringList &names);
    // Its counters: "connections" (open now), "accepted", "pings", "history_requests".
    QJsonObject state();
    int connections() { return state().value(QStringLiteral("connections")).toInt(); }

private:
    QByteArray control(const QByteArray &method, const QByteArray &path, const QByteArray &body);

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    int m_controlPort = 0;
    QString m_caFile;
};
