/*
 * Serves a byte array as a read-only device that hands its data out once, front to back, with
 * FPosition counting what was given.
 */
#include "twitter/oneshotbody.h"

#include <cstring>

TOneShotBody::TOneShotBody(QByteArray data, QObject *parent)
    : QIODevice(parent), FData(std::move(data)) {
    open(QIODevice::ReadOnly);
}

qint64 TOneShotBody::bytesAvailable() const {
    // The base class adds what it has already buffered.
    return FData.size() - FPosition + QIODevice::bytesAvailable();
}

bool TOneShotBody::atEnd() const {
    return FPosition >= FData.size() && QIODevice::atEnd();
}

qint64 TOneShotBody::readData(char *data, qint64 maxSize) {
    const qint64 count = qMin(maxSize, FData.size() - FPosition);
    std::memcpy(data, FData.constData() + FPosition, size_t(count));
    FPosition += count;
    return count;
}
