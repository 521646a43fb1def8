/*
 * Measures and shortens text in code points or graphemes. CutText measures the ellipsis with the
 * same counter as the text, so the result stays within the limit.
 */
#include "common/textcut.h"

#include <QList>
#include <QTextBoundaryFinder>

namespace {

const QString Ellipsis = QStringLiteral("…");

int unitsIn(QStringView text, TextUnit unit) {
    if (unit == TextUnit::CodePoints)
        return int(text.toUcs4().size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.toString());
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace

int TextLength(const QString &text, TextUnit unit) {
    return unitsIn(text, unit);
}

QString CutText(const QString &text, int limit, TextUnit unit) {
    if (unitsIn(text, unit) <= limit)
        return text;
    const int room = limit - unitsIn(Ellipsis, unit);
    // With a limit of 1 only the ellipsis fits; with 0 or less the result is empty.
    if (room <= 0)
        return limit > 0 ? Ellipsis : QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype cut = 0;
    int used = 0;
    for (qsizetype next; (next = finder.toNextBoundary()) > 0; cut = next) {
        used += unitsIn(QStringView(text).mid(cut, next - cut), unit);
        // Breaking skips the loop's cut = next, so cut stays after the last grapheme that fitted:
        // "abcdef" with limit 4 has room for 3 and gives "abc…".
        if (used > room)
            break;
    }
    return text.left(cut) + Ellipsis;
}
