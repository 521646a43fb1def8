/*
 * Speaks HTTP/1.1 over a QSslSocket that stays open between requests. send makes sure of an
 * encrypted connection, joining one that is already being opened, writes the request in one piece
 * and feeds the arriving bytes to an AnswerReader until it is complete, fails or the deadline
 * passes. waitUntil does the blocking in nested event loops, and m_busy keeps onDisconnected from
 * replacing the socket meanwhile. The TLS configuration outlives each socket, so its session
 * ticket can shorten the next handshake.
 */
#include "socketexchange.h"

#include <QEventLoop>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTimer>

namespace {

// Limits what is buffered while the blank line that ends the head is still missing.
constexpr qsizetype MaxHeadBytes = 64 * 1024;

// Reads one HTTP/1.1 answer as it arrives: the head, then a body framed by
// Content-Length, by chunks, or by the end of the connection.
class AnswerReader {
public:
    explicit AnswerReader(qint64 maxBodyBytes) : m_max(maxBodyBytes) {}

    // Adds what arrived; false once the answer cannot be read or is too large.
    bool feed(const QByteArray &data) {
        // One arrival can hold several parts, such as the head and the first chunks, so steps are
        // taken until one can't go on. Unused bytes stay in the buffer for the next call.
        m_buffer += data;
        while (!m_failed && !m_complete && step()) {
        }
        return !m_failed;
    }
    // The server closed the connection: that ends a body framed by the close.
    void closed() {
        // In the other states a close means the answer was cut short, so it stays incomplete.
        if (m_state == State::UntilClose)
            m_complete = true;
    }

    bool complete() const { return m_complete; }
    bool failed() const { return m_failed; }
    // A body that ends with the connection leaves nothing to reuse, whatever the headers say.
    bool keepAlive() const { return m_keepAlive && m_state != State::UntilClose; }
    QString error() const { return m_error; }
    int status() const { return m_status; }
    QByteArray reason() const { return m_reason; }
    const HeaderList &headers() const { return m_headers; }
    const QByteArray &body() const { return m_body; }

private:
    enum class State { Head, Length, ChunkSize, ChunkData, Trailer, UntilClose };

    // Returns false so that a step can record the failure and stop in one statement.
    bool fail(const QString &why) {
        m_failed = true;
        m_error = why;
        return false;
    }
    bool append(const QByteArray &data) {
        // Checked before adding, so the body never grows beyond the limit.
        if (m_body.size() + data.size() > m_max)
            return fail(QStringLiteral("The answer is larger than %1 bytes.").arg(m_max));
        m_body += data;
        return true;
    }
    QByteArray header(const QByteArray &name) const {
        // Header names are compared without regard to case, and the first match wins; a missing
        // header gives an empty value.
        for (const auto &[key, value] : m_headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }

    // One step of the reading: true when it moved on, false when it needs
    // more data, is complete or failed.
    bool step() {
        switch (m_state) {
        case State::Head:
            return readHead();
        case State::Length: {
            // Takes no more than the body still lacks: with 10 bytes to come and 4 in the buffer,
            // 6 remain. It returns false either way, as the answer is then complete or needs more
            // data.
            const QByteArray part = m_buffer.left(m_remaining);
            m_buffer.remove(0, part.size());
            m_remaining -= part.size();
            if (!append(part))
                return false;
            m_complete = m_remaining == 0;
            return false;
        }
        case State::ChunkSize: {
            const qsizetype end = m_buffer.indexOf("\r\n");
            // A size line is short, so over 1024 bytes without a line end is taken as an error;
            // below that the step waits for more.
            if (end < 0)
                return m_buffer.size() > 1024 && fail(QStringLiteral("Bad chunk."));
            bool ok = false;
            // The size is hexadecimal and may be followed by extensions after a semicolon:
            // "1a;x=y" gives 26.
            m_remaining = m_buffer.left(end).split(';').first().trimmed().toLongLong(&ok, 16);
            m_buffer.remove(0, end + 2);
            if (!ok || m_remaining < 0)
                return fail(QStringLiteral("Bad chunk size."));
            // A chunk of size 0 is the last one; only trailer lines follow it.
            m_state = m_remaining == 0 ? State::Trailer : State::ChunkData;
            return true;
        }
        case State::ChunkData: {
            // A chunk is taken only when it is all there with its closing line end, so one of 5
            // bytes waits for 7. The limit is tested while waiting too, or a huge chunk would fill
            // the buffer first.
            if (m_buffer.size() < m_remaining + 2)
                return m_body.size() + m_buffer.size() > m_max + 2 &&
                       fail(QStringLiteral("The answer is larger than %1 bytes.").arg(m_max));
            if (!append(m_buffer.left(m_remaining)))
                return false;
            m_buffer.remove(0, m_remaining + 2);
            m_state = State::ChunkSize;
            return true;
        }
        case State::Trailer: {
            const qsizetype end = m_buffer.indexOf("\r\n");
            if (end < 0)
                return false;
            m_buffer.remove(0, end + 2);
            // Trailer lines are dropped one by one; the empty line, where the line end is found at
            // position 0, completes the answer.
            m_complete = end == 0;
            return !m_complete;
        }
        case State::UntilClose: {
            const QByteArray part = m_buffer;
            m_buffer.clear();
            // The result needn't be looked at: a failure is recorded in m_failed, and the step
            // ends here in both cases.
            append(part);
            return false;
        }
        }
        return false;
    }

    bool readHead() {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return m_buffer.size() > MaxHeadBytes && fail(QStringLiteral("The head is too long."));
        // Splitting at the line feed leaves a carriage return on each line, which the trimming
        // below removes.
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        m_buffer.remove(0, end + 4);
        // "HTTP/1.1 404 Not Found" gives status 404 and the reason "Not Found". With no second
        // word the number fails to parse and the answer is refused.
        const QList<QByteArray> status = lines.first().trimmed().split(' ');
        bool ok = false;
        m_status = status.value(1).toInt(&ok);
        if (!status.first().startsWith("HTTP/1.") || !ok)
            return fail(QStringLiteral("Not an HTTP/1.1 answer."));
        m_reason = status.mid(2).join(' ');
        m_headers.clear();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                m_headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
        // The state is still Head, so the next step reads the following head, which replaces this
        // status and these headers.
        if (m_status >= 100 && m_status < 200)
            return true; // an interim answer; the real one follows
        // An HTTP/1.0 answer counts as not kept alive, even without a Connection header.
        m_keepAlive = status.first() == "HTTP/1.1" &&
                      header("Connection").compare("close", Qt::CaseInsensitive) != 0;
        // Chunked framing is looked for first because it overrides a Content-Length sent along
        // with it.
        if (header("Transfer-Encoding").toLower().contains("chunked")) {
            m_state = State::ChunkSize;
            return true;
        }
        const QByteArray length = header("Content-Length");
        if (length.isEmpty()) {
            m_state = State::UntilClose;
            return true;
        }
        m_remaining = length.toLongLong(&ok);
        if (!ok || m_remaining < 0)
            return fail(QStringLiteral("Bad Content-Length."));
        // Refuses a body that is declared too large before any of it is collected.
        if (m_remaining > m_max)
            return fail(QStringLiteral("The answer is larger than %1 bytes.").arg(m_max));
        m_state = State::Length;
        // A declared length of 0 completes the answer here, since no more data may come to trigger
        // another step.
        m_complete = m_remaining == 0;
        return !m_complete;
    }

    const qint64 m_max;
    QByteArray m_buffer;
    State m_state = State::Head;
    // What a body framed by its length still lacks, or the size of the chunk being read.
    qint64 m_remaining = 0;
    bool m_complete = false;
    bool m_failed = false;
    bool m_keepAlive = false;
    QString m_error;
    int m_status = 0;
    QByteArray m_reason;
    HeaderList m_headers;
    QByteArray m_body;
};

} // namespace

SocketExchange::SocketExchange(QString host, quint16 port, HttpSettings settings)
    : m_host(std::move(host)), m_port(port), m_settings(std::move(settings)) {
    m_tls = QSslConfiguration::defaultConfiguration();
    m_tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // A given CA file adds to the system's certificates and doesn't replace them.
    if (!m_settings.caFile.isEmpty())
        m_tls.setCaCertificates(QSslConfiguration::systemCaCertificates() +
                                QSslCertificate::fromPath(m_settings.caFile, QSsl::Pem));
    // Keep the session (TLS 1.2) or the ticket (1.3) for the next connection.
    m_tls.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
}

SocketExchange::~SocketExchange() {
    if (m_socket) {
        // Disconnected first, because abort can emit disconnected, which would otherwise reach
        // onDisconnected during destruction.
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
    }
}

bool SocketExchange::ready() const {
    // A connected socket isn't enough: until the handshake is done, the connection can't carry a
    // request.
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState &&
           m_socket->isEncrypted();
}

void SocketExchange::open() {
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    m_socket = new QSslSocket(this);
    // Stays false until the handshake succeeds, so a connection that fails earlier isn't opened
    // again by onDisconnected.
    m_wasEncrypted = false;
    // Has to be set before connecting, as it brings the kept session ticket into the handshake.
    m_socket->setSslConfiguration(m_tls);
    connect(m_socket, &QSslSocket::encrypted, this, &SocketExchange::keepSessionTicket);
    // In TLS 1.3 tickets arrive after the handshake, so listening for encrypted alone would miss
    // them.
    connect(m_socket, &QSslSocket::newSessionTicketReceived, this,
            &SocketExchange::keepSessionTicket);
    connect(m_socket, &QSslSocket::disconnected, this, &SocketExchange::onDisconnected);
    ++m_opened;
    // Returns at once; the lookup, connection and handshake go on in the event loop.
    m_socket->connectToHostEncrypted(m_host, m_port);
    // Set once the socket exists; Qt applies them as soon as it is connected.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
}

void SocketExchange::keepSessionTicket() {
    m_wasEncrypted = true;
    const QByteArray ticket = m_socket->sslConfiguration().sessionTicket();
    // An empty ticket must not wipe out a usable one from before.
    if (!ticket.isEmpty())
        m_tls.setSessionTicket(ticket);
}

// The server (or the network) closed an idle connection: open the next one
// now rather than when a report is waiting for it. One that never got as far
// as TLS is not retried here (the real one needs a back-off).
void SocketExchange::onDisconnected() {
    // While a request is under way, send deals with the closed connection itself.
    if (m_busy || !m_reopen || !m_wasEncrypted)
        return;
    // Put off until the signal has been delivered, since open discards the socket that is emitting
    // it. The conditions are tested again because a request may have begun by then.
    QTimer::singleShot(0, this, [this] {
        if (!m_busy && !ready())
            open();
    });
}

bool SocketExchange::waitUntil(const std::function<bool()> &done, const QDeadlineTimer &deadline) {
    // The signals and the timer only wake the loop; what ends the wait is done() or the deadline.
    // The socket has to exist and stay the same during a wait, because the connections below are
    // made to it.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(m_socket, &QSslSocket::encrypted, &loop, &QEventLoop::quit);
        connect(m_socket, &QSslSocket::readyRead, &loop, &QEventLoop::quit);
        connect(m_socket, &QSslSocket::disconnected, &loop, &QEventLoop::quit);
        connect(m_socket, &QSslSocket::errorOccurred, &loop, &QEventLoop::quit);
        timer.start(std::chrono::milliseconds(deadline.remainingTime()));
        loop.exec();
    }
    return true;
}

QByteArray SocketExchange::wireRequest(const HttpRequest &request) const {
    QByteArray target = request.url.path(QUrl::FullyEncoded).toLatin1();
    if (request.url.hasQuery())
        target += '?' + request.url.query(QUrl::FullyEncoded).toLatin1();
    // The authority includes a port given in the URL, as the Host header needs for a port other
    // than the default.
    QByteArray wire = request.method + ' ' + target + " HTTP/1.1\r\nHost: " +
                      request.url.authority().toLatin1() + "\r\n";
    for (const auto &[name, value] : request.headers)
        wire += name + ": " + value + "\r\n";
    // A POST without a body still announces a length of 0, so the server doesn't have to guess
    // where the request ends.
    if (!request.body.isEmpty() || request.method == "POST")
        wire += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n";
    return wire + "\r\n" + request.body;
}

HttpResult SocketExchange::send(const HttpRequest &request) {
    m_busy = true;
    // One deadline spans connecting and reading, so time spent on the handshake is missing from
    // the wait for the answer.
    const QDeadlineTimer deadline(HttpDeadlineMs(m_settings, request.body.size()));
    HttpResult result;
    if (!ready()) {
        const auto state = m_socket ? m_socket->state() : QAbstractSocket::UnconnectedState;
        // ConnectedState belongs here as well: ready() was false, so the handshake is still going
        // on. Opening anew would throw that progress away.
        const bool opening = state == QAbstractSocket::HostLookupState ||
                             state == QAbstractSocket::ConnectingState ||
                             state == QAbstractSocket::ConnectedState;
        if (!opening) // none yet, or one the server closed
            open();
        // The wait also ends when the attempt fails, so true doesn't mean connected; ready() is
        // asked again to tell the two apart.
        const bool connected = waitUntil(
            [this] { return ready() || m_socket->state() == QAbstractSocket::UnconnectedState; },
            deadline);
        if (!ready()) {
            result.error = connected ? m_socket->errorString()
                                     : QStringLiteral("Connect timed out.");
            m_busy = false;
            return result;
        }
    }
    // One write: the whole request leaves in as few segments as it fills.
    m_socket->write(wireRequest(request));
    AnswerReader answer(m_settings.maxAnswerBytes);
    const bool finished = waitUntil(
        [&] {
            // The last bytes are read before the close is looked at, so an answer that arrives
            // together with the close is still taken whole.
            answer.feed(m_socket->readAll());
            if (m_socket->state() == QAbstractSocket::UnconnectedState)
                answer.closed();
            return answer.complete() || answer.failed() ||
                   m_socket->state() == QAbstractSocket::UnconnectedState;
        },
        deadline);
    // The reader's own error comes before the general one about a closed connection, as it says
    // more.
    if (!finished)
        result.error = QStringLiteral("Read timed out.");
    else if (answer.failed())
        result.error = answer.error();
    else if (!answer.complete())
        result.error = QStringLiteral("Connection closed before the answer arrived.");
    else {
        result.status = answer.status();
        result.headers = answer.headers();
        result.body = answer.body();
        result.ok = result.status >= 200 && result.status <= 299;
        if (!result.ok)
            result.error = QStringLiteral("HTTP/1.1 %1 %2")
                               .arg(result.status)
                               .arg(QString::fromLatin1(answer.reason()));
    }
    // An answer cut short leaves the connection in an unknown state.
    const bool keep = finished && answer.complete() && answer.keepAlive();
    m_busy = false;
    if (!keep) {
        m_socket->abort();
        if (m_reopen)
            open();
    }
    return result;
}
