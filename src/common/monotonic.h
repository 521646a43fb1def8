#pragma once

#include <QtGlobal>

// Milliseconds on a steady clock shared by the whole process, from its first call.
qint64 ProcessMonotonicMs();

// A wait in milliseconds as a QTimer takes it: from 0 up to the largest int.
int TimerIntervalMs(qint64 ms);
