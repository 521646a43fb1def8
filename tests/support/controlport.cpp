/*
 * Sends a single blocking HTTP/1.0 request over a raw socket and ends child processes, so callers
 * need no running event loop.
 */
#include "support/controlport.h"

#include <QProcess>
#include <QTcpSocket>
#include <stdexcept>

QByteArray ControlPortRequest(int port, const QByteArray &method, const QByteArray &path,
                              const QByteArray &body) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!socket.waitForConnected(5000))
        throw std::runtime_error("control port: " + socket.errorString().toStdString());
    socket.write(method + ' ' + path + " HTTP/1.0\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray answer;
    // The answer ends when the server closes the connection; its Content-Length is not looked at.
    // Bytes that arrived together with the close are picked up by the read after the loop.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    answer += socket.readAll();
    if (!answer.startsWith("HTTP/1.0 200"))
        throw std::runtime_error("control port refused: " + answer.toStdString());
    // The 4 skips the blank line "\r\n\r\n" itself.
    return answer.mid(answer.indexOf("\r\n\r\n") + 4);
}

void EndStandinProcess(QProcess &process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}
