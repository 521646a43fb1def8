#include "common/controlchars.h"

#include <algorithm>

bool IsControlCharacter(QChar c) {
    // The two separators have Unicode categories of their own, so the Other_Control test alone
    // would let them through.
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

bool IsDirectionControl(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

bool HoldsControlCharacter(QStringView text) {
    // Stops at the first hit; empty text gives false.
    return std::any_of(text.begin(), text.end(), IsControlCharacter);
}
