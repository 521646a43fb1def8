/*
 * Serves a byte array as a read-only stream whose position only moves forward.
 */
#include "http/oneshotbody.h"

#include <cstring>

OneShotBody::OneShotBody(QByteArray data, QObject *parent)
    : QIODevice(parent), m_data(std::move(data)) {
    open(QIODevice::ReadOnly);
}

// QIODevice may have read ahead into its own buffer; those bytes are past m_position but not yet
// delivered, so they are added.
qint64 OneShotBody::bytesAvailable() const {
    return m_data.size() - m_position + QIODevice::bytesAvailable();
}

bool OneShotBody::atEnd() const {
    return m_position >= m_data.size() && QIODevice::atEnd();
}

qint64 OneShotBody::readData(char *data, qint64 maxSize) {
    const qint64 count = qMin(maxSize, m_data.size() - m_position);
    std::memcpy(data, m_data.constData() + m_position, size_t(count));
    m_position += count;
    return count;
}
