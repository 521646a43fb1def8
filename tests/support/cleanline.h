#pragma once

#include <QString>

// Whether text is fit to be a log line, a panel line, a row or a tooltip as
// it stands: one line, no control character (C0, DEL, C1, line and paragraph
// separators), no direction override or isolate.
inline bool IsOneCleanLine(const QString &text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029 ||
            (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            return false;
    }
    return true;
}

// The longest server text a line may show ("…" included), with room for
// what Zentrel says around it.
constexpr qsizetype MaxShownServerText = 301;
