#pragma once

#include <QString>

// Opens an http or https address in the desktop's default browser. The
// address is handed over as a single argument, never through a shell.
// False when the address is not a web address or the opener cannot start.
bool OpenUrl(const QString &url);
