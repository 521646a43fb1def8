#pragma once

#include "http/accesslog.h"

#include <QByteArray>
#include <QString>

// Reads one HTTP/1.1 answer as its bytes arrive: the status line and the
// headers, then a body framed by Content-Length, by chunks or by the end of
// the connection. Interim answers (1xx) are passed over. Pure: it never
// touches a socket, so any bytes a server may send can be fed to it.
class HttpAnswerReader {
public:
    // The longest status line and headers taken, together.
    static constexpr qsizetype MaxHeadBytes = 64 * 1024;
    // The longest line announcing a chunk's size (extensions included).
    static constexpr qsizetype MaxChunkLineBytes = 1024;

    // A body longer than maxBodyBytes is a failure, told as soon as it is known.
    explicit HttpAnswerReader(qint64 maxBodyBytes);

    // Adds what arrived; false once the answer cannot be read or is too large.
    bool feed(const QByteArray &data);
    // The connection ended: that completes a body framed by the close.
    void closed();

    bool complete() const { return m_complete; }
    bool failed() const { return !m_error.isEmpty(); }
    // Why the answer could not be read (our words; the server's are never quoted).
    QString error() const { return m_error; }
    // A status line has come (the answer may still be incomplete).
    bool hasHead() const { return m_status != 0; }
    // Whether the connection may carry another request after this answer.
    bool keepAlive() const;

    int status() const { return m_status; }
    QByteArray reason() const { return m_reason; }
    const HeaderList &headers() const { return m_headers; }
    const QByteArray &body() const { return m_body; }
    QByteArray header(const QByteArray &name) const;

private:
    enum class State { Head, Length, ChunkSize, ChunkData, ChunkEnd, Trailer, UntilClose, Done };

    bool step();
    bool readHead();
    bool parseHead(const QByteArray &head);
    bool chooseFraming();
    bool readLength();
    bool readChunkSize();
    bool readChunkData();
    bool readChunkEnd();
    bool readTrailer();
    bool readUntilClose();
    bool append(const QByteArray &data);
    bool fail(const QString &why);
    bool finish();

    const qint64 m_max;
    QByteArray m_buffer;
    State m_state = State::Head;
    qint64 m_remaining = 0;
    bool m_complete = false;
    bool m_mayKeep = false; // HTTP/1.1, and framed so that the connection may go on
    QString m_error;
    int m_status = 0;
    QByteArray m_reason;
    HeaderList m_headers;
    QByteArray m_body;
    qsizetype m_trailerBytes = 0;
};
