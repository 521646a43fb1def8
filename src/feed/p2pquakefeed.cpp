/*
 * Keeps one WebSocket to the feed alive and emits a record line for each message that the intake
 * lets pass. The socket's signals and a single timer drive it: connecting, quiet, waiting for a
 * pong, waiting to reconnect. Each failure ends in lost(), which arms the next attempt. After a
 * reconnect the history is read in a nested event loop while live messages are held, then the held
 * ones follow. Because that loop can stop or delete the feed, code after it must check
 * m_generation and a QPointer before it touches a member.
 */
#include "feed/p2pquakefeed.h"

#include "common/error.h"
#include "common/logfile.h"
#include "common/logplaces.h"
#include "common/monotonic.h"
#include "feed/feedsocket.h"
#include "feed/historyrequest.h"
#include "http/serviceendpoint.h"
#include "http/tlsconfiguration.h"

#include <QPointer>
#include <QRandomGenerator>
#include <utility>

namespace {

// The most live messages kept while the history is read; those beyond it are counted in
// m_heldDropped and reported by passOnHeld().
constexpr int MaxHeldMessages = 256;

// Fills the entries left empty with the real clock, random source and steady time, so the rest can
// call them without a check.
FeedEnvironment completed(FeedEnvironment env) {
    if (!env.clock)
        env.clock = &Clock::system();
    if (!env.random)
        env.random = [] { return QRandomGenerator::global()->generateDouble(); };
    if (!env.monotonicMs)
        env.monotonicMs = ProcessMonotonicMs;
    return env;
}

// Rounds up, so that a short wait is not shown as 0: 1 ms gives 1, 1000 gives 1 and 1500 gives 2.
int secondsOf(qint64 ms) {
    return int((ms + 999) / 1000);
}

} // namespace

// m_env must stay declared before m_intake and m_backoff: members are built in the order of
// declaration, and these two take their parts from the completed environment.
P2PQuakeFeed::P2PQuakeFeed(FeedEnvironment env, QObject *parent)
    : QObject(parent), m_env(completed(std::move(env))), m_intake(*m_env.clock, m_env.localZone),
      m_backoff(m_env.random, m_env.timings.firstRetryMs, m_env.timings.maxRetryMs) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &P2PQuakeFeed::onTimer);
}

P2PQuakeFeed::~P2PQuakeFeed() {
    m_timer.stop();
    if (m_socket) {
        // Disconnected before the abort, so that its signals do not reach an object that is being
        // destroyed.
        disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }
}

void P2PQuakeFeed::apply(const FeedSettings &settings) {
    // Compared before m_settings is overwritten. A change of the age limit alone reaches the
    // intake at once and leaves the connection alone.
    const bool sameSource = settings.enabled == m_settings.enabled &&
                            settings.host == m_settings.host &&
                            settings.caFile == m_settings.caFile;
    m_settings = settings;
    m_intake.setStaleAfterSeconds(settings.staleAfterSeconds);
    if (sameSource)
        return;
    stop();
    if (settings.enabled)
        start();
}

// ---- Connecting ----------------------------------------------------------------

void P2PQuakeFeed::start() {
    const QString unavailable = FeedSocketUnavailability();
    if (!unavailable.isEmpty()) {
        WriteErrorLogQuietly(FeedPlace::Connection, FeedUnavailableText.arg(unavailable));
        setStatus(FeedStatus::Phase::Unavailable);
        return;
    }
    const std::optional<QUrl> base = ServiceBaseUrl(m_settings.host);
    if (!base) {
        WriteErrorLogQuietly(FeedPlace::Connection, FeedMessage::BadHost.arg(m_settings.host));
        // The phase stays Stopped and no timer is armed, so nothing is tried again until apply()
        // brings another source.
        return;
    }
    m_base = *base;
    m_connectedBefore = false;
    m_failureLogged = false;
    m_backoff.reset();
    openConnection();
}

void P2PQuakeFeed::stop() {
    // Tells a catch-up that is waiting in its nested loop that its results are out of date; it
    // then returns without touching the flags, which may by then belong to a new run.
    ++m_generation;
    m_timer.stop();
    m_wait = Wait::Nothing;
    m_held.clear();
    m_heldDropped = 0;
    m_catchingUp = false;
    m_catchUpAgain = false;
    // Stopped first, so that the socket's last signals find nothing to do.
    setStatus(FeedStatus::Phase::Stopped);
    dropSocket();
}

void P2PQuakeFeed::dropSocket() {
    if (!m_socket)
        return;
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
    // It may be the sender of the signal being handled.
    m_socket->deleteLater();
    m_socket = nullptr;
}

void P2PQuakeFeed::openConnection() {
    // Each attempt gets a socket of its own, so nothing of the last connection carries over.
    dropSocket();
    m_socket = NewFeedSocket(m_env.maxMessageBytes, this);
    connect(m_socket, &FeedSocket::connected, this, &P2PQuakeFeed::onConnected);
    connect(m_socket, &FeedSocket::disconnected, this, &P2PQuakeFeed::onDisconnected);
    connect(m_socket, &FeedSocket::failed, this, &P2PQuakeFeed::onSocketError);
    connect(m_socket, &FeedSocket::closing, this, &P2PQuakeFeed::onClosing);
    connect(m_socket, &FeedSocket::textReceived, this, &P2PQuakeFeed::onText);
    connect(m_socket, &FeedSocket::binaryReceived, this, &P2PQuakeFeed::onBinary);
    connect(m_socket, &FeedSocket::pong, this, &P2PQuakeFeed::onAlive);
    m_intake.startConnection();
    setStatus(FeedStatus::Phase::Connecting);
    QUrl url = m_base;
    url.setScheme(QStringLiteral("wss"));
    url.setPath(QStringLiteral("/v2/ws"));
    QSslConfiguration tls;
    try {
        tls = TlsConfiguration(m_settings.caFile);
    } catch (const std::exception &e) {
        // A failure to set up TLS takes the path of a failed connection: it is logged with its
        // reason and tried again after the wait.
        m_lossReason = ExceptionMessage(e);
        lost();
        return;
    }
    // Armed before open(): if a loss were reported from within that call, lost() would arm the
    // reconnect wait, and arming Connect afterwards would overwrite it.
    arm(Wait::Connect, m_env.timings.connectTimeoutMs);
    m_socket->open(url, tls);
}

// The backoff is not reset here but by a pong or a readable message, so a server that accepts and
// at once drops connections still meets growing waits.
void P2PQuakeFeed::onConnected() {
    setStatus(FeedStatus::Phase::Connected);
    m_failureLogged = false;
    WriteInfoLogOrWarn(FeedPlace::Connection,
                       FeedMessage::Connected.arg(m_socket->url().toString()));
    arm(Wait::Quiet, m_env.timings.quietMs);
    if (m_connectedBefore)
        QMetaObject::invokeMethod(this, &P2PQuakeFeed::catchUp, Qt::QueuedConnection);
    m_connectedBefore = true;
}

void P2PQuakeFeed::onSocketError() {
    // An earlier reason stays, since later errors are often just its consequence.
    if (m_lossReason.isEmpty())
        m_lossReason = m_socket->errorText();
    abortSoon();
}

// The server closes, or the socket closes after a protocol error (a frame
// too large, text that is not UTF-8): the first reason is the one to tell,
// and there is no point in waiting for the server to agree.
void P2PQuakeFeed::onClosing() {
    if (m_lossReason.isEmpty())
        m_lossReason = socketProblem();
    abortSoon();
}

// Aborts from the event loop and not from within the socket's signal. The QPointer is bound to the
// socket of this moment: if it is deleted before the call runs, nothing happens, and a successor
// is not hit.
void P2PQuakeFeed::abortSoon() {
    QPointer<FeedSocket> socket = m_socket;
    QMetaObject::invokeMethod(
        this,
        [socket] {
            if (socket)
                socket->abort();
        },
        Qt::QueuedConnection);
}

void P2PQuakeFeed::onDisconnected() {
    // lost() leaves both phases, so a second disconnected signal for the same connection does not
    // count as another failure. After stop() the signal is ignored too.
    const bool open = m_status.phase == FeedStatus::Phase::Connecting ||
                      m_status.phase == FeedStatus::Phase::Connected;
    if (open)
        lost();
}

// The connection ended or never came about: wait, then try again.
void P2PQuakeFeed::lost() {
    // Read before setStatus() changes the phase. The loss of a working connection is logged each
    // time, a failure to connect once until a connection succeeds.
    const bool wasConnected = m_status.phase == FeedStatus::Phase::Connected;
    const QString reason = m_lossReason.isEmpty() ? socketProblem() : m_lossReason;
    m_lossReason.clear();
    const int waitMs = m_backoff.nextWaitMs();
    if (wasConnected) {
        WriteInfoLogOrWarn(FeedPlace::Connection,
                           FeedMessage::Lost.arg(reason).arg(secondsOf(waitMs)));
    } else if (!m_failureLogged) {
        WriteInfoLogOrWarn(FeedPlace::Connection,
                           FeedMessage::CannotConnect.arg(reason).arg(secondsOf(waitMs)));
        m_failureLogged = true;
    }
    setStatus(FeedStatus::Phase::WaitingToReconnect, nowMs() + waitMs);
    arm(Wait::Reconnect, waitMs);
}

QString P2PQuakeFeed::socketProblem() const {
    return m_socket ? m_socket->problem() : QString();
}

// ---- Messages ------------------------------------------------------------------

void P2PQuakeFeed::onText(const QString &text) {
    // A late frame from a connection already given up must not rearm the timer, as that would
    // replace the reconnect wait.
    if (m_status.phase != FeedStatus::Phase::Connected)
        return;
    arm(Wait::Quiet, m_env.timings.quietMs);
    if (!m_catchingUp) {
        passOn(text);
    } else if (m_held.size() < MaxHeldMessages) {
        m_held << text;
    } else {
        ++m_heldDropped;
    }
}

void P2PQuakeFeed::onBinary() {
    m_intake.refuse(QStringLiteral("a binary frame"));
}

void P2PQuakeFeed::onAlive() {
    // A pong ends the Pong wait by arming Quiet again; outside Connected it must leave the
    // reconnect wait in place.
    if (m_status.phase != FeedStatus::Phase::Connected)
        return;
    m_backoff.reset();
    arm(Wait::Quiet, m_env.timings.quietMs);
}

void P2PQuakeFeed::passOn(const QString &text) {
    const FeedIntake::Taken taken = m_intake.takeText(text);
    // A message that was read but not passed on still shows that the connection works, so it
    // resets the backoff as well.
    if (taken.outcome != FeedIntake::Outcome::Bad)
        m_backoff.reset();
    if (taken.outcome == FeedIntake::Outcome::Pass)
        emit recordLine(taken.line);
}

// ---- Catching up after a reconnect ---------------------------------------------

void P2PQuakeFeed::catchUp() {
    // Reached when the connection was lost and made again while the history request was still
    // waiting. The running catch-up may miss what came in that gap, so another one is noted for
    // later.
    if (m_catchingUp) {
        m_catchUpAgain = true;
        return;
    }
    if (m_status.phase != FeedStatus::Phase::Connected)
        return;
    m_catchingUp = true;
    const QPointer<P2PQuakeFeed> self(this);
    const quint64 generation = m_generation;
    readHistory();
    // After a stop, m_catchingUp was already cleared there and may have been set again by a newer
    // catch-up, so this one must not clear it.
    if (!self || generation != m_generation)
        return;
    m_catchingUp = false;
    passOnHeld();
    if (m_catchUpAgain) {
        m_catchUpAgain = false;
        QMetaObject::invokeMethod(this, &P2PQuakeFeed::catchUp, Qt::QueuedConnection);
    }
}

// Waits for the history in a nested event loop: live messages meanwhile are held.
void P2PQuakeFeed::readHistory() {
    HttpRequest request;
    request.method = "GET";
    // The values needed from members are copied into the request before the nested loop starts.
    request.url = HistoryUrl(m_base, m_env.historyLimit);
    request.headers = {{"Accept", "application/json"}};
    HttpSettings http;
    http.caFile = m_settings.caFile;
    http.timeoutMs = m_env.timings.historyTimeoutMs;
    const quint64 generation = m_generation;
    const QPointer<P2PQuakeFeed> self(this);
    const HttpResult result = SendHttpRequest(request, http, nullptr);
    if (!self || generation != m_generation)
        return;
    QJsonArray messages;
    try {
        messages = HistoryMessages(result);
    } catch (const std::exception &e) {
        // A failed history is logged and not thrown on, so catchUp() still releases the held
        // messages.
        WriteErrorLogQuietly(FeedPlace::History,
                             FeedMessage::HistoryFailed.arg(ExceptionMessage(e)));
        return;
    }
    // Collected first, so that the log line can give the number of new lines before they go out.
    QStringList lines;
    for (const QJsonValue &message : messages) {
        const FeedIntake::Taken taken = m_intake.takeFromHistory(message);
        if (taken.outcome == FeedIntake::Outcome::Pass)
            lines << taken.line;
    }
    WriteInfoLogOrWarn(FeedPlace::History,
                       FeedMessage::CaughtUp.arg(messages.size()).arg(lines.size()));
    for (const QString &line : lines)
        emit recordLine(line);
}

void P2PQuakeFeed::passOnHeld() {
    // Taken out of the member first, so the loop runs over a list that a new message cannot
    // change. These come after the lines of the history, which are mostly older.
    const QStringList held = std::exchange(m_held, {});
    if (m_heldDropped > 0)
        WriteErrorLogQuietly(FeedPlace::Message,
                             FeedMessage::TooManyHeld.arg(std::exchange(m_heldDropped, 0)));
    for (const QString &text : held)
        passOn(text);
}

// ---- The one timer -------------------------------------------------------------

void P2PQuakeFeed::arm(Wait wait, int ms) {
    // Starting the timer again replaces the earlier wait, so there is one deadline at a time and
    // m_wait says what it means.
    m_wait = wait;
    m_timer.start(ms);
}

void P2PQuakeFeed::onTimer() {
    // Cleared before the switch, because a case may arm the next wait, which a later reset would
    // wipe out.
    const Wait wait = std::exchange(m_wait, Wait::Nothing);
    switch (wait) {
    case Wait::Connect:
        // Set before the abort, whose disconnected signal leads to lost(), where the reason is
        // read.
        m_lossReason = FeedMessage::ConnectTimedOut;
        m_socket->abort();
        break;
    case Wait::Quiet:
        m_socket->ping();
        arm(Wait::Pong, m_env.timings.pongWaitMs);
        break;
    case Wait::Pong:
        // The silence told is both waits together: 60000 ms of quiet and 10000 ms for the pong
        // give 70 seconds.
        m_lossReason = FeedMessage::Silent.arg(
            secondsOf(qint64(m_env.timings.quietMs) + m_env.timings.pongWaitMs));
        m_socket->abort();
        break;
    case Wait::Reconnect:
        openConnection();
        break;
    case Wait::Nothing:
        break;
    }
}

void P2PQuakeFeed::setStatus(FeedStatus::Phase phase, qint64 reconnectAtMs) {
    const FeedStatus status{phase, reconnectAtMs};
    if (status == m_status)
        return;
    // Stored before the signal, so that a slot calling status() sees the new state.
    m_status = status;
    emit statusChanged(m_status);
}
