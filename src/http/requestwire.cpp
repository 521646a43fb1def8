/*
 * Builds an HTTP/1.1 request as one byte string. RequestBytes takes the target and the Host value
 * from the URL through the two helpers, then appends headers, blank line and body.
 */
#include "http/requestwire.h"

namespace {

// The path and query as Qt's own HTTP client sends them.
QByteArray requestTarget(const QUrl &url) {
    QUrl copy = url;
    QUrl::FormattingOptions format = QUrl::RemoveFragment | QUrl::RemoveUserInfo |
                                     QUrl::FullyEncoded | QUrl::RemoveScheme |
                                     QUrl::RemoveAuthority;
    if (copy.path().isEmpty())
        copy.setPath(QStringLiteral("/"));
    else
        format |= QUrl::NormalizePathSegments;
    return copy.toEncoded(format);
}

// The host, and the port unless it is HTTPS's own.
QByteArray hostHeader(const QUrl &url) {
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // QUrl gives an IPv6 host without its brackets; without them a port could not be told apart,
    // as in "[::1]:8443".
    if (host.contains(':'))
        host = '[' + host + ']';
    const int port = url.port(443);
    return port == 443 ? host : host + ':' + QByteArray::number(port);
}

} // namespace

QByteArray RequestBytes(const HttpRequest &request) {
    QByteArray wire = request.method + ' ' + requestTarget(request.url) + " HTTP/1.1\r\n";
    wire += "Host: " + hostHeader(request.url) + "\r\n";
    for (const auto &[name, value] : request.headers)
        wire += name + ": " + value + "\r\n";
    // An empty POST still states "Content-Length: 0".
    if (!request.body.isEmpty() || request.method == "POST")
        wire += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n";
    wire += "\r\n";
    return wire + request.body;
}
