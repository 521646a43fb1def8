/*
 * Checks server-given values and words the refusal. The three public checks differ in their length
 * limit and character test and share shapeProblem, which returns the first reason that applies.
 */
#include "http/servervalues.h"

#include "common/controlchars.h"

#include <QList>

#include <algorithm>
#include <functional>

namespace {

// The common part of every check: present, bounded, no control character,
// then every character allowed.
QString shapeProblem(QStringView value, qsizetype maxLength,
                     const std::function<bool(char32_t)> &allowed, const QString &allowedText) {
    // The length is tested before the text is converted, so an oversized value is not copied.
    if (value.isEmpty())
        return QStringLiteral("it is empty");
    if (value.size() > maxLength)
        return QStringLiteral("it is longer than %1 characters").arg(maxLength);
    if (HoldsControlCharacter(value))
        return QStringLiteral("it holds a control character");
    // Characters are judged as whole code points, but the limit above counts UTF-16 units: a
    // letter outside the basic plane uses two.
    const QList<uint> codePoints = value.toUcs4();
    if (!std::all_of(codePoints.begin(), codePoints.end(), allowed))
        return QStringLiteral("it holds characters other than ") + allowedText;
    return {};
}

bool isAsciiLetterOrDigit(char32_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isOneOf(char32_t c, const QString &characters) {
    // The range test must come before the narrowing to 16 bits: U+1002E would otherwise become
    // U+002E and pass as ".".
    return c < 0x80 && characters.contains(QChar(char16_t(c)));
}

} // namespace

QString TokenProblem(QStringView value) {
    return shapeProblem(
        value, MaxTokenLength, [](char32_t c) { return c > 0x20 && c < 0x7F; },
        QStringLiteral("visible ASCII"));
}

QString IdProblem(QStringView value) {
    static const QString others = QStringLiteral("._~+/=-");
    return shapeProblem(
        value, MaxIdLength,
        [](char32_t c) { return isAsciiLetterOrDigit(c) || isOneOf(c, others); },
        QStringLiteral("letters, digits and ") + others);
}

QString NameProblem(QStringView value) {
    static const QString others = QStringLiteral("_.-");
    return shapeProblem(
        value, MaxNameLength,
        [](char32_t c) {
            // Marks are accepted so that a decomposed accent, such as "e" followed by U+0301,
            // passes.
            return QChar::isLetterOrNumber(c) || QChar::isMark(c) || isOneOf(c, others);
        },
        QStringLiteral("letters, digits and ") + others);
}

QString RefusedServerValue(const QString &what, const QString &problem) {
    return QStringLiteral("%1 in the server's answer cannot be kept (%2)").arg(what, problem);
}
