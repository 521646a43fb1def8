#pragma once

#include <QString>

// Problems the user must hear of even when the error log cannot be written
// (a read-only or full folder): one error-log line under place and the same
// text on standard error.
void ReportToUser(const QString &place, const QString &message);

// A start that is refused: the error-log line, the text on standard error
// and, when there is a display to show it on, a dialog.
void ReportStartRefused(const QString &message);

// False for Qt's platforms without a screen (offscreen, minimal), where a
// dialog would wait for a click nobody can give.
bool HasDisplay();
