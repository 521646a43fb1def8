#pragma once

#include <QByteArray>
#include <QString>

// Reading the server's answers.

// The value of name in a token response ("a=1&b=2", or one pair per line):
// the first pair whose name matches without regard to case, everything after
// its first "=", percent-decoded as a form value is (PercentDecodeResponse).
// Empty when the name is missing.
QString TokenResponseValue(const QString &body, const QString &name);

// "%" and two hex digits become that byte, every other byte stays ("+" too),
// and the bytes are read as UTF-8. Only for form-encoded answers: the JSON
// answers are text in which a "%" means itself.
QString PercentDecodeResponse(const QByteArray &body);
