#pragma once

#include <QString>
#include <stdexcept>

// The one exception type of the program. Handlers catch std::exception and
// log what() through ExceptionMessage, so any standard failure is reported too.
class ZentrelError : public std::runtime_error {
public:
    explicit ZentrelError(const QString &message);
    QString message() const;
};

// The message of any exception as text (what() is UTF-8).
QString ExceptionMessage(const std::exception &e);
