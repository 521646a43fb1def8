#pragma once

#include <QtGlobal>

// Milliseconds on a steady clock shared by the whole process, from its first call.
qint64 ProcessMonotonicMs();
