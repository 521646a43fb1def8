#pragma once

#include "http/reopenbackoff.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QTimer>
#include <QUrl>

class QSslSocket;

// Where a connection goes; the scheme is always https.
struct HttpsOrigin {
    QString host;
    quint16 port = 443;

    static HttpsOrigin of(const QUrl &url);
    bool operator==(const HttpsOrigin &) const = default;
};

// One HTTPS connection to one origin, on a QSslSocket: the peer verified
// with TlsConfiguration(caFile) and the host name, no Nagle delay
// (LowDelayOption), and the TLS session of the last handshake offered again
// when it is opened anew. QSslSocket rather than an HTTP library: it was as
// fast as libcurl at a distance, needs no library of its own on Windows, and
// keeps Qt's one TLS configuration (OpenSSL here, Schannel on Windows).
//
// A kept connection stays open between requests and is opened again as soon
// as the server or the network closes it (following the socket's signals;
// nothing wakes up while it is idle); a host that keeps failing is tried
// again after a back-off. A one-request connection is closed after its
// exchange. Lives on the thread that created it.
class HttpsConnection : public QObject {
public:
    enum class Keeping { OneRequest, KeptOpen };

    HttpsConnection(HttpsOrigin origin, QString caFile, Keeping keeping);
    ~HttpsConnection() override;

    // Starts opening unless it is open or on its way. Throws ZentrelError
    // when the CA file holds no certificate.
    void open();
    // Connected and TLS done.
    bool ready() const;
    // The socket, once open() ran; the exchange writes and reads on it.
    QSslSocket *socket() const { return m_socket; }

    // An exchange takes the connection: until it hands it back, a close is
    // the exchange's to handle.
    void take();
    // Kept open when keep holds; otherwise closed (a kept one is opened
    // again: at once when an answer came, after the back-off otherwise).
    void handBack(bool keep, bool answered);

    // TCP connections opened so far.
    int opened() const { return m_opened; }

private:
    void dropSocket();
    void keepSessionTicket();
    void onSocketEnded();
    void reopenAfter(qint64 waitMs);

    const HttpsOrigin m_origin;
    const QString m_caFile;
    const Keeping m_keeping;
    QSslSocket *m_socket = nullptr;
    QByteArray m_sessionTicket;
    QElapsedTimer m_encryptedSince; // invalid until TLS is done
    bool m_taken = false;
    bool m_endSeen = false; // the current socket's close is being handled
    ReopenBackOff m_backOff;
    QTimer m_reopenTimer;
    int m_opened = 0;
};
