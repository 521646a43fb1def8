/*
 * Sends HTTPS requests one at a time through libcurl while Qt's event loop does the waiting.
 * libcurl names the sockets and the timeout it needs through onSocket and onTimer; their events
 * come back through act, which moves the transfer on and lets collectFinished take the outcome.
 * send blocks in a nested loop until m_running is false, then builds its result from the collected
 * status, headers and body. Between requests the kept socket is watched, and warmUp may use the
 * same easy handle to open a new connection, so send first waits for that to end.
 */
#include "curlexchange.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <sys/socket.h>
#include <utility>

namespace {

// Debian's roots; a CA file given adds to them instead of replacing them.
const char *const SystemCaPath = "/etc/ssl/certs";

void retire(std::unique_ptr<QSocketNotifier> &notifier) {
    // It may be the one whose signal is running now.
    if (notifier) {
        // Disabling works at once, while the object lives on until control is back in the event
        // loop.
        notifier->setEnabled(false);
        notifier.release()->deleteLater();
    }
}

} // namespace

CurlExchange::CurlExchange(QString host, quint16 port, HttpSettings settings)
    : m_host(std::move(host)), m_port(port), m_settings(std::move(settings)),
      m_multi(curl_multi_init()), m_easy(curl_easy_init()) {
    // curl_multi_socket_action depends on these two callbacks: without them nothing would tell Qt
    // which sockets and which timeout to wait for.
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlExchange::onSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlExchange::onTimer);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    m_timer.setSingleShot(true);
    // An expired timer is reported as CURL_SOCKET_TIMEOUT instead of a socket, which makes libcurl
    // handle the timeouts that are due.
    connect(&m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

CurlExchange::~CurlExchange() {
    m_idleWatch.reset();
    // A handle in mid-transfer has to leave the multi handle before it is cleaned up.
    if (m_running)
        curl_multi_remove_handle(m_multi, m_easy);
    m_readers.clear();
    m_writers.clear();
    curl_easy_cleanup(m_easy);
    curl_multi_cleanup(m_multi);
    // Freed after the easy handle, which holds only a pointer to this list.
    curl_slist_free_all(m_headerList);
}

int CurlExchange::onSocket(CURL *, curl_socket_t socket, int what, void *self, void *) {
    static_cast<CurlExchange *>(self)->watch(socket, what);
    return 0;
}

int CurlExchange::onTimer(CURLM *, long timeoutMs, void *self) {
    auto *exchange = static_cast<CurlExchange *>(self);
    // A timeout of -1 means no timer is wanted. With 0 the timer fires on the next pass of the
    // event loop, not inside this callback, where libcurl must not be entered again.
    if (timeoutMs < 0)
        exchange->m_timer.stop();
    else
        exchange->m_timer.start(int(timeoutMs));
    return 0;
}

size_t CurlExchange::onBody(char *data, size_t size, size_t count, void *self) {
    auto *exchange = static_cast<CurlExchange *>(self);
    const qint64 bytes = qint64(size * count);
    // With a limit of 100 bytes and 80 collected, a piece of 30 is refused whole, as 110 > 100.
    // Returning 0 makes libcurl report a write error, so m_tooLarge is what tells send the real
    // reason.
    if (exchange->m_body.size() + bytes > exchange->m_settings.maxAnswerBytes) {
        exchange->m_tooLarge = true;
        return 0; // ends the transfer
    }
    exchange->m_body.append(data, bytes);
    return size * count;
}

size_t CurlExchange::onHeader(char *data, size_t size, size_t count, void *self) {
    auto *exchange = static_cast<CurlExchange *>(self);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    // libcurl passes one whole header line per call. The blank line that ends the head has no
    // colon and falls through both branches.
    const qsizetype colon = line.indexOf(':');
    if (line.startsWith("HTTP/"))
        exchange->m_headers.clear(); // a new answer (after an interim one)
    else if (colon > 0)
        exchange->m_headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    return size * count;
}

curl_socket_t CurlExchange::onOpenSocket(void *self, curlsocktype, curl_sockaddr *address) {
    // A reused connection needs no new socket and so doesn't come through here, which makes the
    // count show whether connections are kept. It goes up before the connect is known to succeed.
    ++static_cast<CurlExchange *>(self)->m_opened;
    return ::socket(address->family, address->socktype, address->protocol);
}

void CurlExchange::watch(curl_socket_t socket, int what) {
    // Each call states the full wish for this socket, so the old notifiers go first and only the
    // wanted ones are made again. The map lookup may create an empty entry, which retire passes
    // over.
    retire(m_readers[socket]);
    retire(m_writers[socket]);
    m_readers.erase(socket);
    m_writers.erase(socket);
    if (what == CURL_POLL_REMOVE)
        return;
    const auto add = [&](QSocketNotifier::Type type, int flag, auto &into) {
        auto notifier = std::make_unique<QSocketNotifier>(socket, type);
        connect(notifier.get(), &QSocketNotifier::activated, this,
                [this, socket, flag] { act(socket, flag); });
        into[socket] = std::move(notifier);
    };
    // CURL_POLL_INOUT has both bits set and so gets a notifier of each type.
    if (what & CURL_POLL_IN)
        add(QSocketNotifier::Read, CURL_CSELECT_IN, m_readers);
    if (what & CURL_POLL_OUT)
        add(QSocketNotifier::Write, CURL_CSELECT_OUT, m_writers);
}

void CurlExchange::act(curl_socket_t socket, int flags) {
    int running = 0;
    // libcurl may call onSocket, onTimer, onHeader and onBody before this returns, and the
    // transfer may already be over, hence the check for finished ones right after.
    curl_multi_socket_action(m_multi, socket, flags, &running);
    collectFinished();
}

void CurlExchange::collectFinished() {
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        // Copied before the handle is removed, because the message is no longer valid after that.
        m_outcome = message->data.result;
        // Only while the handle is in the multi handle does it know its connection.
        m_idleSocket = CURL_SOCKET_BAD;
        curl_easy_getinfo(m_easy, CURLINFO_ACTIVESOCKET, &m_idleSocket);
        curl_multi_remove_handle(m_multi, m_easy);
        m_running = false;
        if (m_loop)
            m_loop->quit();
        // Only a warm-up starts the watch here. For a real request send does it, once it has read
        // its results from the handle.
        if (std::exchange(m_warming, false) && m_outcome == CURLE_OK)
            watchIdleConnection();
    }
}

void CurlExchange::start(const HttpRequest &request) {
    curl_easy_reset(m_easy); // keeps the connection cache and the TLS sessions
    // The reset has dropped the handle's pointer to the old list, so the list can go.
    curl_slist_free_all(m_headerList);
    m_headerList = nullptr;
    for (const auto &[name, value] : request.headers)
        m_headerList = curl_slist_append(m_headerList, (name + ": " + value).constData());
    // Never wait for "100 Continue" before the body.
    m_headerList = curl_slist_append(m_headerList, "Expect:");
    // libcurl doesn't copy POSTFIELDS, so the bytes must stay in a member until the transfer ends;
    // the URL string it does copy.
    m_requestBody = request.body;
    const QByteArray url = request.url.toEncoded();
    curl_easy_setopt(m_easy, CURLOPT_URL, url.constData());
    if (request.method == "POST") {
        curl_easy_setopt(m_easy, CURLOPT_POST, 1L);
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDS, m_requestBody.constData());
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_requestBody.size()));
    }
    curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headerList);
    curl_easy_setopt(m_easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // A redirect comes back as the answer itself, with its 3xx status and ok false.
    curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = m_settings.caFile.toLocal8Bit();
    if (!caFile.isEmpty()) {
        curl_easy_setopt(m_easy, CURLOPT_CAINFO, caFile.constData());
        curl_easy_setopt(m_easy, CURLOPT_CAPATH, SystemCaPath);
    }
    curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT_MS, long(m_settings.timeoutMs));
    // This limit covers the whole transfer, connecting included, and depends on the body's size.
    curl_easy_setopt(m_easy, CURLOPT_TIMEOUT_MS,
                     long(HttpDeadlineMs(m_settings, m_requestBody.size())));
    // Gives up when less than 1 byte a second passes for the timeout's length; 30000 ms, for
    // example, gives 30 seconds.
    curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_TIME, long(m_settings.timeoutMs / 1000));
    // Refuses an answer by its declared length, before the body arrives; onBody catches those that
    // declare none.
    curl_easy_setopt(m_easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_settings.maxAnswerBytes));
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &CurlExchange::onBody);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &CurlExchange::onHeader);
    curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_OPENSOCKETFUNCTION, &CurlExchange::onOpenSocket);
    curl_easy_setopt(m_easy, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    m_body.clear();
    m_headers.clear();
    m_tooLarge = false;
    m_running = true;
    // Adding the handle only schedules the transfer; both callers follow with act to begin it
    // without waiting for the timer.
    curl_multi_add_handle(m_multi, m_easy);
}

// While nothing is sent, the kept connection's socket is watched: anything
// readable then is the server closing it (or saying something that makes
// libcurl drop it), and with reopen on, a cheap request opens a new one.
// libcurl has no way to open a connection for later without a request.
void CurlExchange::watchIdleConnection() {
    retire(m_idleWatch);
    // The last transfer left no open connection, for instance because the server asked to close
    // it.
    if (m_idleSocket == CURL_SOCKET_BAD) {
        if (m_reopen)
            warmUp();
        return;
    }
    m_idleWatch = std::make_unique<QSocketNotifier>(m_idleSocket, QSocketNotifier::Read);
    connect(m_idleWatch.get(), &QSocketNotifier::activated, this, [this] {
        retire(m_idleWatch);
        if (m_reopen && !m_running)
            warmUp();
    });
}

void CurlExchange::warmUp() {
    HttpRequest request;
    request.method = "GET";
    request.url.setScheme(QStringLiteral("https"));
    request.url.setHost(m_host);
    request.url.setPort(m_port);
    request.url.setPath(QStringLiteral("/"));
    // Set before the start, since the transfer could end within act, and collectFinished reads the
    // flag.
    m_warming = true;
    start(request);
    act(CURL_SOCKET_TIMEOUT, 0);
}

HttpResult CurlExchange::send(const HttpRequest &request) {
    // libcurl's timer and sockets drive the transfer; the loop ends with it.
    const auto waitWhileRunning = [this] {
        // Tested again after each loop, because a loop can end for other reasons than the
        // transfer. If the transfer ended within act, no loop is entered.
        while (m_running) {
            QEventLoop loop;
            m_loop = &loop;
            loop.exec();
            m_loop = nullptr;
        }
    };
    waitWhileRunning(); // a warm-up under way opens the connection this one uses
    m_warming = false;
    retire(m_idleWatch);
    start(request);
    act(CURL_SOCKET_TIMEOUT, 0);
    waitWhileRunning();

    HttpResult result;
    long status = 0;
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t tlsDone = 0;
    curl_easy_getinfo(m_easy, CURLINFO_APPCONNECT_TIME_T, &tlsDone);
    // Checked first, because an answer cut off by onBody would otherwise show up as a plain write
    // error.
    if (m_tooLarge || m_outcome == CURLE_FILESIZE_EXCEEDED)
        result.error =
            QStringLiteral("The answer is larger than %1 bytes.").arg(m_settings.maxAnswerBytes);
    else if (m_outcome == CURLE_OPERATION_TIMEDOUT)
        result.error =
            tlsDone > 0 ? QStringLiteral("Read timed out.") : QStringLiteral("Connect timed out.");
    else if (m_outcome != CURLE_OK)
        result.error = QString::fromUtf8(curl_easy_strerror(m_outcome));
    else {
        result.status = int(status);
        result.headers = m_headers;
        result.body = m_body;
        result.ok = status >= 200 && status <= 299;
        if (!result.ok)
            result.error = QStringLiteral("HTTP/1.1 %1").arg(status);
    }
    // Has to come after the results are read: it may start a warm-up, which resets the easy handle
    // and clears m_body and m_headers.
    if (m_outcome == CURLE_OK)
        watchIdleConnection();
    return result;
}
