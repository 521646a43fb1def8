/*
 * Carries messages as UTF-8 through std::runtime_error, so Japanese text survives the trip through
 * what().
 */
#include "common/error.h"

ZentrelError::ZentrelError(const QString &message) : std::runtime_error(message.toStdString()) {}

QString ZentrelError::message() const {
    return QString::fromUtf8(what());
}

QString ExceptionMessage(const std::exception &e) {
    return QString::fromUtf8(e.what());
}
