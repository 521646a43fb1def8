#pragma once

#include <QtGlobal>

// SIGINT, SIGTERM and SIGHUP ask the simulator to stop, so that it can remove
// the mapping's name on the way out. They interrupt a blocking read of
// standard input, a wait and a hold.
void InstallStopSignals();
bool StopRequested();
// Sleeps for msecs; false when a stop was asked for meanwhile.
bool SleepUnlessStopped(qint64 msecs);
// Blocks until a stop is asked for.
void WaitForStop();
