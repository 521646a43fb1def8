/*
 * Reads one HTTP answer as a state machine over a growing buffer. feed() adds bytes and repeats
 * step() until it returns false; each reading method removes what it used and sets the state that
 * follows. The head picks the framing: the body then runs through Length, through the round of
 * ChunkSize, ChunkData and ChunkEnd that ends in Trailer, or through UntilClose until closed() is
 * called. A failure is final, and nothing resets the reader, so each answer needs a new one.
 */
#include "http/answerreader.h"

#include <QList>

#include <cctype>

namespace {

const QByteArray LineEnd = "\r\n";
const QByteArray HeadEnd = "\r\n\r\n";

// The longest chunk size taken: 15 hex digits never overflow a qint64.
constexpr qsizetype MaxChunkSizeDigits = 15;

bool isDigits(const QByteArray &text) {
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Signs are turned away as well, so the size converted later is never negative.
bool isHexDigits(const QByteArray &text) {
    if (text.isEmpty() || text.size() > MaxChunkSizeDigits)
        return false;
    for (const char c : text) {
        // std::isxdigit is undefined for negative values, which a plain char above 0x7f may have;
        // hence the cast.
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// A header name: visible characters without a colon or a space.
bool isHeaderName(const QByteArray &name) {
    if (name.isEmpty())
        return false;
    // This also refuses "Name : value" and a line that begins with a space to continue the one
    // before.
    for (const char c : name) {
        if (c <= ' ' || c == ':' || c == 0x7f)
            return false;
    }
    return true;
}

// Whether a comma-separated header value names token, in any case.
bool listsToken(const QByteArray &value, const QByteArray &token) {
    for (const QByteArray &item : value.split(',')) {
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

HttpAnswerReader::HttpAnswerReader(qint64 maxBodyBytes) : m_max(maxBodyBytes) {}

// Bytes beyond the end of the answer stay in m_buffer, where keepAlive() sees them.
bool HttpAnswerReader::feed(const QByteArray &data) {
    if (failed())
        return false;
    m_buffer += data;
    while (!failed() && !m_complete && step()) {
    }
    return !failed();
}

// Call it after the last bytes were fed. In any other state the answer stays incomplete, which is
// how a caller notices that it was cut off.
void HttpAnswerReader::closed() {
    if (m_state == State::UntilClose && !failed())
        finish();
}

// Bytes left over after the answer belong to no request, so the connection is given up; the next
// answer would otherwise be read from the wrong place.
bool HttpAnswerReader::keepAlive() const {
    if (!m_complete || failed() || !m_buffer.isEmpty() || m_state != State::Done)
        return false;
    return m_mayKeep && !listsToken(header("Connection"), "close");
}

// The first header of that name wins, and a missing one looks the same as an empty one.
QByteArray HttpAnswerReader::header(const QByteArray &name) const {
    for (const auto &[key, value] : m_headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// One step of the reading: true when it moved on, false when it needs more
// data, is complete or failed.
bool HttpAnswerReader::step() {
    switch (m_state) {
    case State::Head:
        return readHead();
    case State::Length:
        return readLength();
    case State::ChunkSize:
        return readChunkSize();
    case State::ChunkData:
        return readChunkData();
    case State::ChunkEnd:
        return readChunkEnd();
    case State::Trailer:
        return readTrailer();
    case State::UntilClose:
        return readUntilClose();
    case State::Done:
        return false;
    }
    return false;
}

bool HttpAnswerReader::readHead() {
    const qsizetype end = m_buffer.indexOf(HeadEnd);
    if (end < 0 || end > MaxHeadBytes) {
        // A head of exactly 65536 bytes is allowed and needs 65540 with its blank line, so the
        // buffer may grow that far before a missing end counts as too long.
        if (end > MaxHeadBytes || m_buffer.size() > MaxHeadBytes + HeadEnd.size())
            return fail(
                QStringLiteral("The answer's head is longer than %1 bytes.").arg(MaxHeadBytes));
        return false;
    }
    const QByteArray head = m_buffer.left(end);
    m_buffer.remove(0, end + HeadEnd.size());
    if (!parseHead(head))
        return false;
    // Must come before the test for interim answers, which would pass over 101 and then read the
    // other protocol's bytes as a head.
    if (m_status == 101)
        return fail(QStringLiteral("The server switched protocols unasked."));
    // Clearing the status makes hasHead() false again, so a connection lost after a 100 does not
    // look answered. The state is still Head, so the next step reads the real one.
    if (m_status < 200) {
        // An interim answer; the real one follows.
        m_status = 0;
        return true;
    }
    return chooseFraming();
}

bool HttpAnswerReader::parseHead(const QByteArray &head) {
    const QList<QByteArray> lines = head.split('\n');
    QByteArray statusLine = lines.first();
    // The split leaves a '\r' on every line but the last, whose line end was cut off with the
    // blank line. A head of one line therefore has none to check or chop.
    if (!statusLine.endsWith('\r') && lines.size() > 1)
        return fail(QStringLiteral("The answer's head is malformed."));
    statusLine.chop(lines.size() > 1 ? 1 : 0);
    const QByteArray version = statusLine.left(9);
    const QByteArray code = statusLine.mid(9, 3);
    // "HTTP/1.1 200" is 12 characters long; whatever follows must begin with a space, so "HTTP/1.1
    // 2000" is refused.
    const bool separated =
        statusLine.size() == 12 || (statusLine.size() > 12 && statusLine.at(12) == ' ');
    if ((version != "HTTP/1.1 " && version != "HTTP/1.0 ") || !isDigits(code) || !separated ||
        code.toInt() < 100 || code.toInt() > 599)
        return fail(QStringLiteral("The answer is not HTTP/1.1."));
    m_mayKeep = version == "HTTP/1.1 ";
    m_status = code.toInt();
    m_reason = statusLine.mid(13);
    // An interim answer may have left its headers here.
    m_headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (i + 1 < lines.size()) {
            if (!line.endsWith('\r'))
                return fail(QStringLiteral("The answer's head is malformed."));
            line.chop(1);
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isHeaderName(line.left(colon)))
            return fail(QStringLiteral("The answer's head is malformed."));
        m_headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    return true;
}

// How the body ends: by its length, by its last chunk or with the connection.
bool HttpAnswerReader::chooseFraming() {
    // These two statuses never have a body, so a Content-Length beside them must not make the
    // reader wait for one.
    if (m_status == 204 || m_status == 304)
        return finish();
    const QByteArray coding = header("Transfer-Encoding");
    if (!coding.isEmpty()) {
        const QByteArray last = coding.split(',').last().trimmed();
        const bool chunked = last.compare("chunked", Qt::CaseInsensitive) == 0;
        // Chunks win over a length; such an answer may not keep its connection.
        if (!header("Content-Length").isEmpty())
            m_mayKeep = false;
        // Only the last coding matters for the framing: with "gzip, chunked" the chunks are
        // joined, and the body stays compressed.
        m_state = chunked ? State::ChunkSize : State::UntilClose;
        m_mayKeep = m_mayKeep && chunked;
        return true;
    }
    QByteArray length;
    for (const auto &[key, value] : m_headers) {
        if (key.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        // 18 digits always fit a qint64. Repeated lengths must agree as text: "42" twice is taken,
        // "42" with "042" is not.
        if (!isDigits(value) || value.size() > 18 || (!length.isEmpty() && value != length))
            return fail(QStringLiteral("The answer's Content-Length is malformed."));
        length = value;
    }
    if (length.isEmpty()) {
        // Ended by the close: the connection cannot carry another request.
        m_state = State::UntilClose;
        m_mayKeep = false;
        return true;
    }
    m_remaining = length.toLongLong();
    if (m_remaining > m_max)
        return fail(QStringLiteral("The answer is larger than %1 bytes.").arg(m_max));
    if (m_remaining == 0)
        return finish();
    m_state = State::Length;
    return true;
}

// With 100 bytes remaining and 30 in the buffer, all 30 are taken and 70 remain. False is right
// even then, since the buffer is empty until the next feed().
bool HttpAnswerReader::readLength() {
    const QByteArray part = m_buffer.left(m_remaining);
    m_buffer.remove(0, part.size());
    m_remaining -= part.size();
    if (!append(part))
        return false;
    return m_remaining == 0 ? finish() : false;
}

bool HttpAnswerReader::readChunkSize() {
    const qsizetype end = m_buffer.indexOf(LineEnd);
    if (end < 0 || end > MaxChunkLineBytes) {
        if (end > MaxChunkLineBytes || m_buffer.size() > MaxChunkLineBytes + LineEnd.size())
            return fail(QStringLiteral("The answer's chunks are malformed."));
        return false;
    }
    // Extensions after ';' are dropped: "1a;name=x" announces 26 bytes.
    const QByteArray size = m_buffer.left(end).split(';').first().trimmed();
    m_buffer.remove(0, end + LineEnd.size());
    if (!isHexDigits(size))
        return fail(QStringLiteral("The answer's chunks are malformed."));
    m_remaining = size.toLongLong(nullptr, 16);
    // The announced size is checked before its data comes; at most 15 hex digits keep the sum from
    // overflowing for any sensible cap.
    if (m_body.size() + m_remaining > m_max)
        return fail(QStringLiteral("The answer is larger than %1 bytes.").arg(m_max));
    // A size of zero marks the last chunk, and at least an empty line still follows it.
    m_state = m_remaining == 0 ? State::Trailer : State::ChunkData;
    return true;
}

bool HttpAnswerReader::readChunkData() {
    const QByteArray part = m_buffer.left(m_remaining);
    m_buffer.remove(0, part.size());
    m_remaining -= part.size();
    if (!append(part))
        return false;
    if (m_remaining > 0)
        return false;
    m_state = State::ChunkEnd;
    return true;
}

// Waits for both bytes, because a lone '\r' at the end of a read may still be completed by the
// next one.
bool HttpAnswerReader::readChunkEnd() {
    if (m_buffer.size() < LineEnd.size())
        return false;
    if (!m_buffer.startsWith(LineEnd))
        return fail(QStringLiteral("The answer's chunks are malformed."));
    m_buffer.remove(0, LineEnd.size());
    m_state = State::ChunkSize;
    return true;
}

// The trailer's fields are read over and left out; they count towards the
// cap of the head, the line under way included.
bool HttpAnswerReader::readTrailer() {
    const qsizetype end = m_buffer.indexOf(LineEnd);
    const qsizetype lineBytes = end < 0 ? m_buffer.size() : end + LineEnd.size();
    if (m_trailerBytes + lineBytes > MaxHeadBytes)
        return fail(QStringLiteral("The answer's head is longer than %1 bytes.").arg(MaxHeadBytes));
    if (end < 0)
        return false;
    // Only whole lines are added; an unfinished one is measured afresh at each call and would
    // otherwise count several times.
    m_trailerBytes += lineBytes;
    m_buffer.remove(0, lineBytes);
    // An empty line ends the answer. After any other the state stays Trailer and the next step
    // reads on.
    return end == 0 ? finish() : true;
}

// Always false, whether or not append() failed: nothing in the bytes can end this body, so true
// would keep the loop in feed() running forever.
bool HttpAnswerReader::readUntilClose() {
    const QByteArray part = m_buffer;
    m_buffer.clear();
    append(part);
    return false;
}

// Tested before adding, so m_body never exceeds the cap, whichever framing is used.
bool HttpAnswerReader::append(const QByteArray &data) {
    if (m_body.size() + data.size() > m_max)
        return fail(QStringLiteral("The answer is larger than %1 bytes.").arg(m_max));
    m_body += data;
    return true;
}

// The reason must not be empty, because failed() is judged by m_error alone. The result is false
// so that callers can return it directly and stop the loop.
bool HttpAnswerReader::fail(const QString &why) {
    m_error = why;
    m_complete = false;
    return false;
}

// False means here that no step is left, not that reading failed; feed() still returns true, as it
// looks at failed().
bool HttpAnswerReader::finish() {
    m_state = State::Done;
    m_complete = true;
    return false;
}
