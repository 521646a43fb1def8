#include "http/connectionexchange.h"

#include "common/monotonic.h"
#include "http/answerreader.h"
#include "http/httpsconnection.h"
#include "http/servertext.h"

#include <QEventLoop>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>

const QString ExchangeText::TooOld =
    QStringLiteral("Given up: the report's age limit was reached.");
const QString ExchangeText::Closing = QStringLiteral("Given up: Zentrel is closing.");
const QString ExchangeText::NothingSent = QStringLiteral(" Nothing was sent.");

namespace {

// Why we cut an exchange short ourselves: its own deadline, silence for
// the time-out, the end of the work's budget (the report grew too old,
// Zentrel is closing).
enum class Cut { None, Deadline, BudgetDeadline, Stopped };

// How often a wait looks whether Zentrel is closing.
constexpr int StopPollMs = 100;

// Zentrel is closing, and the grace for an exchange on the wire has passed.
bool cutOffByStop(const ExchangeBudget &budget) {
    return budget.stop && ProcessMonotonicMs() >= budget.stop->cutOffAtMs();
}

// The waiting of one exchange: each turn of the nested loop ends when the
// socket says something or a timer fires. A deadline, silence for the
// time-out, the budget's end or Zentrel closing cut the exchange short.
class ExchangeWait {
public:
    ExchangeWait(QSslSocket *socket, const HttpSettings &settings, qint64 endAtMs)
        : m_budget(settings.budget) {
        const auto moved = [this] { progress(); };
        QObject::connect(socket, &QSslSocket::encrypted, &m_loop, moved);
        QObject::connect(socket, &QSslSocket::readyRead, &m_loop, moved);
        QObject::connect(socket, &QSslSocket::disconnected, &m_loop, &QEventLoop::quit);
        QObject::connect(socket, &QSslSocket::errorOccurred, &m_loop, &QEventLoop::quit);
        QObject::connect(socket, &QSslSocket::encryptedBytesWritten, &m_loop, [this] {
            m_sent = m_sent || m_writing;
            progress();
        });
        startTimers(settings, std::max<qint64>(0, endAtMs - ProcessMonotonicMs()));
    }

    // Runs the loop until something happens; false once the exchange is cut short.
    bool turn() {
        if (m_cut == Cut::None)
            m_loop.exec();
        return m_cut == Cut::None;
    }
    // From now on the bytes the socket writes are the request's.
    void writing() { m_writing = true; }
    bool sent() const { return m_sent; }
    Cut cut() const { return m_cut; }

private:
    void startTimers(const HttpSettings &settings, qint64 deadlineMs) {
        // Which deadline comes first is known now; a timer may fire a little early.
        const qint64 budgetLeftMs = m_budget.msLeft();
        const Cut atDeadline = budgetLeftMs < deadlineMs ? Cut::BudgetDeadline : Cut::Deadline;
        m_deadline.setSingleShot(true);
        QObject::connect(&m_deadline, &QTimer::timeout, &m_loop, [this, atDeadline] {
            cutShort(cutOffByStop(m_budget) ? Cut::Stopped : atDeadline);
        });
        m_deadline.start(TimerIntervalMs(std::min(deadlineMs, budgetLeftMs)));
        // Nothing moved for the time-out, while connecting or while reading.
        m_silence.setSingleShot(true);
        m_silence.setInterval(TimerIntervalMs(settings.timeoutMs));
        QObject::connect(&m_silence, &QTimer::timeout, &m_loop,
                         [this] { cutShort(Cut::Deadline); });
        m_silence.start();
        // Closing may come at any moment, from another thread.
        if (m_budget.stop) {
            QObject::connect(&m_stopWatch, &QTimer::timeout, &m_loop, [this] {
                if (cutOffByStop(m_budget))
                    cutShort(Cut::Stopped);
            });
            m_stopWatch.start(StopPollMs);
        }
    }
    void progress() {
        m_silence.start();
        m_loop.quit();
    }
    void cutShort(Cut why) {
        if (m_cut == Cut::None)
            m_cut = why;
        m_loop.quit();
    }

    const ExchangeBudget &m_budget;
    QEventLoop m_loop;
    QTimer m_deadline;
    QTimer m_silence;
    QTimer m_stopWatch;
    Cut m_cut = Cut::None;
    bool m_writing = false;
    bool m_sent = false;
};

QString cutText(Cut cut, bool connected) {
    if (cut == Cut::BudgetDeadline)
        return ExchangeText::TooOld;
    if (cut == Cut::Stopped)
        return ExchangeText::Closing;
    return connected ? QStringLiteral("Read timed out.") : QStringLiteral("Connect timed out.");
}

// Why the connection could not be opened; Qt's words may quote the server.
QString openFailure(const QSslSocket &socket) {
    if (socket.error() == QAbstractSocket::SslHandshakeFailedError)
        return ServerText(QStringLiteral("SSL handshake failed: ") + socket.errorString());
    return ServerText(socket.errorString());
}

// Waits until the connection is open; false when it failed or was cut short.
bool waitUntilOpen(HttpsConnection &connection, ExchangeWait &wait) {
    while (!connection.ready() &&
           connection.socket()->state() != QAbstractSocket::UnconnectedState && wait.turn()) {
    }
    return connection.ready();
}

// Reads the answer until it is whole, fails, the connection ends or the
// exchange is cut short.
void readAnswer(QSslSocket &socket, HttpAnswerReader &reader, ExchangeWait &wait) {
    while (reader.feed(socket.readAll()) && !reader.complete()) {
        if (socket.state() == QAbstractSocket::UnconnectedState) {
            reader.closed();
            return;
        }
        if (!wait.turn())
            return;
    }
}

void takeAnswer(const HttpAnswerReader &reader, Cut cut, ConnectionExchange &out) {
    HttpResult &result = out.result;
    if (reader.hasHead()) {
        result.status = reader.status();
        result.headers = reader.headers();
        // The reason phrase is the server's own words.
        out.statusLine = ServerText(QStringLiteral("HTTP/1.1 %1 ").arg(reader.status()) +
                                    QString::fromLatin1(reader.reason()));
    }
    if (cut != Cut::None)
        result.error = cutText(cut, true);
    else if (reader.failed())
        result.error = reader.error();
    else if (!reader.complete())
        result.error = QStringLiteral("Connection closed before the answer arrived.");
    else {
        result.ok = result.status >= 200 && result.status <= 299;
        result.body = reader.body(); // an error status's too: the server's explanation
        if (!result.ok)
            result.error = out.statusLine;
    }
}

} // namespace

ConnectionExchange ExchangeOn(HttpsConnection &connection, const QByteArray &requestBytes,
                              const HttpSettings &settings, qint64 endAtMs) {
    ConnectionExchange out;
    const bool reused = connection.ready();
    connection.take();
    try {
        connection.open();
    } catch (...) {
        connection.handBack(false, false);
        throw;
    }
    QSslSocket &socket = *connection.socket();
    ExchangeWait wait(&socket, settings, endAtMs);
    if (!waitUntilOpen(connection, wait)) {
        out.result.error =
            wait.cut() != Cut::None ? cutText(wait.cut(), false) : openFailure(socket);
        out.diedBeforeSending = reused && wait.cut() == Cut::None;
        connection.handBack(false, false);
        return out;
    }
    wait.writing();
    socket.write(requestBytes);
    HttpAnswerReader reader(settings.maxAnswerBytes);
    readAnswer(socket, reader, wait);
    takeAnswer(reader, wait.cut(), out);
    out.diedBeforeSending =
        reused && !wait.sent() && wait.cut() == Cut::None && !reader.complete() && !reader.failed();
    const bool keep = wait.cut() == Cut::None && reader.keepAlive();
    connection.handBack(keep, reader.hasHead());
    return out;
}
