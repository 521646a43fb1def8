#include "common/textcut.h"

#include <gtest/gtest.h>

namespace {

// A text over the limit ends in "…" at a grapheme boundary, never inside a
// character made of several code points, and the result fits the limit.
TEST(TextCut, ALongTextIsCutAtAGraphemeBoundaryWithAnEllipsis) {
    const QString family = QStringLiteral("👨‍👩‍👧"); // one grapheme, five code points
    const QString flag = QStringLiteral("🇯🇵");                   // one grapheme, two code points
    struct Case {
        QString text;
        int limit;
        TextUnit unit;
        QString cut;
    };
    for (const Case &c : {
             Case{QStringLiteral("震度5弱"), 4, TextUnit::Graphemes, QStringLiteral("震度5弱")},
             Case{QStringLiteral("震度5弱"), 3, TextUnit::Graphemes, QStringLiteral("震度…")},
             Case{QStringLiteral("ab") + family + QStringLiteral("cd"), 4, TextUnit::Graphemes,
                  QStringLiteral("ab") + family + QStringLiteral("…")},
             Case{QStringLiteral("ab") + family + QStringLiteral("cd"), 6, TextUnit::CodePoints,
                  QStringLiteral("ab…")},
             Case{flag + flag + flag, 2, TextUnit::Graphemes, flag + QStringLiteral("…")},
             Case{flag + flag + flag, 4, TextUnit::CodePoints, flag + QStringLiteral("…")},
             Case{QStringLiteral("abc"), 1, TextUnit::Graphemes, QStringLiteral("…")},
             Case{QStringLiteral("abc"), 0, TextUnit::Graphemes, QString()},
         }) {
        const QString cut = CutText(c.text, c.limit, c.unit);
        EXPECT_EQ(cut, c.cut) << c.text.toStdString() << " " << c.limit;
        EXPECT_LE(TextLength(cut, c.unit), c.limit) << c.text.toStdString();
    }
    EXPECT_EQ(TextLength(family + QStringLiteral("震"), TextUnit::Graphemes), 2);
    EXPECT_EQ(TextLength(family + QStringLiteral("震"), TextUnit::CodePoints), 6);
}

} // namespace
