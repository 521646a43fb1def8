#pragma once

// A server's answer made from a fuzz input, for the targets of the answer
// parsers, and what every text read from one must be.

#include "common/controlchars.h"
#include "http/httpexchange.h"
#include "http/servertext.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

// The first byte picks the status (0: no answer, the rest of the input then
// being the failure's text); the rest is the body, a JSON text mostly.
inline HttpResult FuzzAnswer(const uint8_t *data, size_t size) {
    static const int statuses[] = {0,   200, 201, 202, 206, 400, 401, 403,
                                   404, 413, 422, 429, 500, 502, 503};
    HttpResult result;
    if (size == 0)
        return result;
    result.status = statuses[data[0] % std::size(statuses)];
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    result.ok = result.status >= 200 && result.status < 300;
    if (result.status == 0) {
        result.error = QString::fromUtf8(rest);
        return result;
    }
    result.body = rest;
    if (!result.ok)
        result.error = QStringLiteral("HTTP/1.1 %1 Fault").arg(result.status);
    return result;
}

// Whether text may be logged or shown as it stands: one line of at most
// maxLength characters, no control character, no direction override.
inline bool IsShowable(const QString &text, qsizetype maxLength = MaxServerTextLength + 1) {
    return text.size() <= maxLength && std::none_of(text.begin(), text.end(), [](QChar c) {
               return IsControlCharacter(c) || IsDirectionControl(c);
           });
}
