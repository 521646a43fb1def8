/*
 * Holds one TLS socket to one origin and decides when to open a new one. An exchange brackets its
 * use with take() and handBack(); outside that, the socket's own signals tell of a close. Both
 * ways of losing a kept connection end in reopenAfter(), which opens at once or through the timer,
 * as the back-off asks. The last session ticket outlives its socket and is offered by the next.
 */
#include "http/httpsconnection.h"

#include "common/monotonic.h"
#include "http/tlsconfiguration.h"

#include <QSslSocket>

HttpsOrigin HttpsOrigin::of(const QUrl &url) {
    return {url.host(), quint16(url.port(443))};
}

HttpsConnection::HttpsConnection(HttpsOrigin origin, QString caFile, Keeping keeping)
    : m_origin(std::move(origin)), m_caFile(std::move(caFile)), m_keeping(keeping) {
    m_reopenTimer.setSingleShot(true);
    connect(&m_reopenTimer, &QTimer::timeout, this, [this] { reopenAfter(0); });
}

HttpsConnection::~HttpsConnection() {
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void HttpsConnection::open() {
    // Opening now replaces a reopening that was still waiting for its time.
    m_reopenTimer.stop();
    const auto state = m_socket ? m_socket->state() : QAbstractSocket::UnconnectedState;
    if (state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState ||
        state == QAbstractSocket::ConnectedState)
        return;
    // Read before the old socket is dropped: if this throws, the members are still as they were.
    QSslConfiguration tls = TlsConfiguration(m_caFile);
    // Keeps the session (TLS 1.2) or the ticket (1.3) for the next connection.
    tls.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
    if (!m_sessionTicket.isEmpty())
        tls.setSessionTicket(m_sessionTicket);
    dropSocket();
    m_socket = new QSslSocket(this);
    m_socket->setSslConfiguration(tls);
    m_encryptedSince.invalidate();
    m_endSeen = false;
    connect(m_socket, &QSslSocket::encrypted, this, [this] {
        m_encryptedSince.start();
        keepSessionTicket();
    });
    connect(m_socket, &QSslSocket::newSessionTicketReceived, this,
            &HttpsConnection::keepSessionTicket);
    // The state settles after the signal; it is looked at a moment later.
    const auto ended = [this] {
        // Queued on this object, so a call still pending when the connection is destroyed is
        // discarded.
        QMetaObject::invokeMethod(this, &HttpsConnection::onSocketEnded, Qt::QueuedConnection);
    };
    connect(m_socket, &QSslSocket::disconnected, this, ended);
    connect(m_socket, &QSslSocket::errorOccurred, this, ended);
    ++m_opened;
    m_socket->connectToHostEncrypted(m_origin.host, m_origin.port);
    // Set once the socket exists; Qt applies them as soon as it is connected.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
}

bool HttpsConnection::ready() const {
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState &&
           m_socket->isEncrypted();
}

void HttpsConnection::take() {
    m_taken = true;
}

void HttpsConnection::handBack(bool keep, bool answered) {
    m_taken = false;
    // An answer clears earlier failures even when the connection is not kept, so the next back-off
    // starts afresh.
    if (answered)
        m_backOff.reset();
    if (keep && ready())
        return;
    dropSocket();
    if (m_keeping == Keeping::KeptOpen)
        reopenAfter(answered ? 0 : m_backOff.afterFailure());
}

void HttpsConnection::dropSocket() {
    if (!m_socket)
        return;
    // Disconnected first, because abort() can emit disconnected and would be taken for a close by
    // the server. The object is deleted later, as one of its own signals may still be running.
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
}

void HttpsConnection::keepSessionTicket() {
    const QByteArray ticket = m_socket->sslConfiguration().sessionTicket();
    // An empty ticket does not replace an earlier one, which may still resume a session.
    if (!ticket.isEmpty())
        m_sessionTicket = ticket;
}

// The server or the network closed the connection, or it never opened,
// while no exchange held it.
void HttpsConnection::onSocketEnded() {
    // One close can emit both errorOccurred and disconnected; m_endSeen lets the first call
    // through, so the back-off counts it once. A late call meant for an earlier socket stops at
    // the state test when its successor is already connecting.
    if (m_taken || m_endSeen || !m_socket || m_socket->state() != QAbstractSocket::UnconnectedState)
        return;
    m_endSeen = true;
    if (m_keeping == Keeping::OneRequest)
        return;
    // A life of -1 tells the back-off that TLS was never completed.
    const qint64 lifeMs = m_encryptedSince.isValid() ? m_encryptedSince.elapsed() : -1;
    reopenAfter(m_backOff.afterClose(lifeMs));
}

void HttpsConnection::reopenAfter(qint64 waitMs) {
    if (waitMs > 0) {
        m_reopenTimer.start(TimerIntervalMs(waitMs));
        return;
    }
    try {
        open();
    } catch (const std::exception &) {
        // The CA file cannot be read: the next request reports it.
    }
}
