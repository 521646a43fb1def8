#pragma once

#include <QString>

// WriteErrorLog for catch blocks: when the error log itself cannot be
// written there is nowhere left to report to, and the failure must not
// escape into the event loop.
void WriteErrorLogQuietly(const QString &place, const QString &message);
