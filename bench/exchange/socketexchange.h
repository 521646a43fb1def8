#pragma once

#include "keptexchange.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QSslConfiguration>
#include <functional>

class QSslSocket;

// HTTP/1.1 on one QSslSocket kept open between requests: no Nagle delay
// (LowDelayOption), TCP keep-alive, TLS session resumption when it has to be
// opened again, and every request written in one piece.
class SocketExchange : public QObject, public KeptExchange {
public:
    SocketExchange(QString host, quint16 port, HttpSettings settings);
    ~SocketExchange() override;

    HttpResult send(const HttpRequest &request) override;

private:
    void open();
    bool ready() const;
    void onDisconnected();
    void keepSessionTicket();
    // Runs the event loop until done() holds (true) or the deadline passes (false).
    bool waitUntil(const std::function<bool()> &done, const QDeadlineTimer &deadline);
    QByteArray wireRequest(const HttpRequest &request) const;

    QString m_host;
    quint16 m_port;
    HttpSettings m_settings;
    QSslConfiguration m_tls;
    QSslSocket *m_socket = nullptr;
    bool m_busy = false;
    bool m_wasEncrypted = false;
};
