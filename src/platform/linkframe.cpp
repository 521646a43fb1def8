/*
 * Turns link frames into their fixed binary form and back, and collects frames from bytes that
 * arrive in pieces.
 */
#include "platform/linkframe.h"

#include <QtEndian>

QByteArray EncodeFrame(const LinkFrame &frame) {
    QByteArray bytes(LinkFrameSize, Qt::Uninitialized);
    qToLittleEndian<quint64>(frame.message, bytes.data());
    qToLittleEndian<quint64>(frame.wParam, bytes.data() + 8);
    qToLittleEndian<qint64>(frame.lParam, bytes.data() + 16);
    return bytes;
}

std::vector<LinkFrame> DecodeFrames(QByteArrayView bytes) {
    std::vector<LinkFrame> frames;
    frames.reserve(size_t(bytes.size() / LinkFrameSize));
    // Only whole frames pass the test: 50 bytes give frames at 0 and 24, and the last 2 bytes are
    // left.
    for (qsizetype at = 0; at + LinkFrameSize <= bytes.size(); at += LinkFrameSize) {
        const char *p = bytes.data() + at;
        frames.push_back({qFromLittleEndian<quint64>(p), qFromLittleEndian<quint64>(p + 8),
                          qFromLittleEndian<qint64>(p + 16)});
    }
    return frames;
}

std::vector<LinkFrame> FrameStream::append(QByteArrayView bytes) {
    m_pending.append(bytes);
    std::vector<LinkFrame> frames = DecodeFrames(m_pending);
    // Removes just what was decoded: 30 pending bytes give one frame and keep 6.
    m_pending.remove(0, qsizetype(frames.size()) * LinkFrameSize);
    return frames;
}
