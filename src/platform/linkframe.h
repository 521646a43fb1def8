#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <vector>

// One window message as it travels over the message socket: 24 bytes,
// message number (u64), WParam (u64), LParam (i64), all little-endian.
struct LinkFrame {
    quint64 message = 0;
    quint64 wParam = 0;
    qint64 lParam = 0;

    friend bool operator==(const LinkFrame &, const LinkFrame &) = default;
};

inline constexpr qsizetype LinkFrameSize = 24;

QByteArray EncodeFrame(const LinkFrame &frame);

// Every whole frame in bytes, in order; a trailing partial frame is ignored.
std::vector<LinkFrame> DecodeFrames(QByteArrayView bytes);

// Frames of one connection, which may arrive split across reads. Bytes of an
// unfinished frame wait for the next Append; when the connection ends they are
// simply dropped with the object.
class FrameStream {
public:
    std::vector<LinkFrame> append(QByteArrayView bytes);
    qsizetype pendingBytes() const { return m_pending.size(); }

private:
    QByteArray m_pending;
};
