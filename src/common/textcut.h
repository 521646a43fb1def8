#pragma once

#include <QString>

// How a service counts a post's length.
enum class TextUnit { CodePoints, Graphemes };

// The length of text in unit.
int TextLength(const QString &text, TextUnit unit);

// text when it fits in limit units; otherwise its longest beginning that
// ends at a grapheme boundary and fits with "…" appended, and the "…".
QString CutText(const QString &text, int limit, TextUnit unit);
