#pragma once

#include <QChar>
#include <QStringView>

// Characters that text from outside (a server's answer, a file) must not
// bring into a settings file, a log line or a label as they came.

// The control characters (C0, DEL and C1: NUL, CR, LF, TAB, ESC, BEL, BS...)
// and the line and paragraph separators: each can end a line or act on a
// terminal.
bool IsControlCharacter(QChar c);

// The direction overrides and isolates (U+202A-202E, U+2066-2069), which make
// a line read otherwise than it is written.
bool IsDirectionControl(QChar c);

// Whether text holds a control character.
bool HoldsControlCharacter(QStringView text);
