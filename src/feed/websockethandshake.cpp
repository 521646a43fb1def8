/*
 * Builds the client's GET request for switching a connection to WebSocket and judges the server's
 * reply to it. The caller passes the same key to both, since the accept value expected in the
 * reply is computed from it. No state is kept between calls: the reading is given everything
 * received so far and answers Incomplete until the blank line is there. It then checks the status
 * line before the headers, and the first problem found becomes the refusal.
 */
#include "feed/websockethandshake.h"

#include "http/servertext.h"

#include <QCryptographicHash>
#include <QList>

namespace {

// Fixed by the WebSocket standard: client and server both append it to the key before hashing, so
// with another value no server's answer would match.
const QByteArray AcceptGuid = QByteArrayLiteral("258EAFA5-E914-47DA-95CA-C5AB0DC85B11");
const QByteArray HeaderEnd = QByteArrayLiteral("\r\n\r\n");

HandshakeAnswer refused(const QString &why) {
    return {HandshakeAnswer::State::Refused, why, 0};
}

// Latin-1 has a character for every byte, so a reply that is not valid UTF-8 can still be quoted.
QString quoted(const QByteArray &serverText) {
    return ServerText(QString::fromLatin1(serverText));
}

// The values of the headers of that name, joined with commas.
QByteArray headerValue(const QList<QByteArray> &lines, const QByteArray &name) {
    QList<QByteArray> values;
    for (const QByteArray &line : lines) {
        // headerProblem has turned away lines without a colon before it asks for a value, so colon
        // is a real position here.
        const qsizetype colon = line.indexOf(':');
        if (line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            values << line.mid(colon + 1).trimmed();
    }
    // A repeated header does not pass as a single one: two "Upgrade: websocket" lines give
    // "websocket, websocket", which headerProblem refuses.
    return values.join(", ");
}

bool hasToken(const QByteArray &value, const QByteArray &token) {
    for (const QByteArray &item : value.split(','))
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Why the headers do not complete the switch, or "" when they do.
QString headerProblem(const QList<QByteArray> &lines, const QByteArray &key) {
    for (const QByteArray &line : lines)
        if (line.indexOf(':') <= 0)
            return QStringLiteral("a malformed header line: %1").arg(quoted(line));
    if (headerValue(lines, "Upgrade").compare("websocket", Qt::CaseInsensitive) != 0)
        return QStringLiteral("the answer does not upgrade to websocket");
    // This header may list several tokens, so "keep-alive, Upgrade" passes too.
    if (!hasToken(headerValue(lines, "Connection"), "upgrade"))
        return QStringLiteral("the answer lacks Connection: Upgrade");
    // Base64 tells upper case from lower, so this comparison must stay exact, unlike the ones
    // above.
    if (headerValue(lines, "Sec-WebSocket-Accept") != WebSocketAccept(key))
        return QStringLiteral("the answer's Sec-WebSocket-Accept does not match the key");
    if (!headerValue(lines, "Sec-WebSocket-Extensions").isEmpty())
        return QStringLiteral("the server chose an extension nobody asked for");
    if (!headerValue(lines, "Sec-WebSocket-Protocol").isEmpty())
        return QStringLiteral("the server chose a subprotocol nobody asked for");
    return {};
}

} // namespace

QByteArray WebSocketKey(const QByteArray &sixteenRandomBytes) {
    return sixteenRandomBytes.toBase64();
}

QByteArray WebSocketAccept(const QByteArray &key) {
    return QCryptographicHash::hash(key + AcceptGuid, QCryptographicHash::Sha1).toBase64();
}

QByteArray WebSocketRequest(const QUrl &url, const QByteArray &key) {
    // Rebuilt from host and port alone, so that a user name or password in url stays out of the
    // Host header. Without an explicit port, port() is -1 and none is written.
    QUrl authority;
    authority.setHost(url.host());
    authority.setPort(url.port());
    QByteArray target =
        url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty())
        target = "/";
    return "GET " + target + " HTTP/1.1\r\n" +
           "Host: " + authority.authority(QUrl::FullyEncoded).toLatin1() + "\r\n" +
           "Upgrade: websocket\r\n"
           "Connection: Upgrade\r\n"
           "Sec-WebSocket-Key: " +
           key + "\r\n" + "Sec-WebSocket-Version: 13\r\n\r\n";
}

HandshakeAnswer ReadHandshakeAnswer(const QByteArray &received, const QByteArray &key) {
    const qsizetype end = received.left(MaxHandshakeAnswerBytes).indexOf(HeaderEnd);
    if (end < 0) {
        // Only the first MaxHandshakeAnswerBytes are searched, so once that many have come without
        // a blank line, further bytes cannot help. Frames that arrive behind a shorter header do
        // not count against it.
        if (received.size() >= MaxHandshakeAnswerBytes)
            return refused(QStringLiteral("the answer's header is longer than %1 bytes")
                               .arg(MaxHandshakeAnswerBytes));
        return {};
    }
    QList<QByteArray> lines = received.left(end).split('\n');
    // The last line has no '\r' left, because the cut at end took it away with the blank line.
    for (QByteArray &line : lines)
        line.chop(line.endsWith('\r') ? 1 : 0);
    const QByteArray status = lines.takeFirst();
    const QList<QByteArray> parts = status.split(' ');
    if (parts.size() < 2 || !parts[0].startsWith("HTTP/1."))
        return refused(QStringLiteral("not an HTTP answer: %1").arg(quoted(status)));
    if (parts[1] != "101")
        return refused(QStringLiteral("the server answered %1 instead of switching to WebSocket")
                           .arg(quoted(status)));
    const QString problem = headerProblem(lines, key);
    if (!problem.isEmpty())
        return refused(problem);
    // With the blank line found at 150, headerBytes is 154, and the first frame starts at that
    // offset of received.
    return {HandshakeAnswer::State::Accepted, {}, end + HeaderEnd.size()};
}
