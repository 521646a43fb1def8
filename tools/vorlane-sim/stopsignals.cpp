#include "stopsignals.h"

#include <csignal>
#include <ctime>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onStopSignal(int) {
    stopRequested = 1;
}

} // namespace

void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocked read returns so we can leave
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool StopRequested() {
    return stopRequested != 0;
}

bool SleepUnlessStopped(qint64 msecs) {
    timespec left{time_t(msecs / 1000), long(msecs % 1000) * 1000000L};
    while (!StopRequested() && nanosleep(&left, &left) != 0) {
    }
    return !StopRequested();
}

void WaitForStop() {
    // Signals are blocked between the test and the wait, so none slips through.
    sigset_t stopSignals, previous;
    sigemptyset(&stopSignals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stopSignals, signal);
    sigprocmask(SIG_BLOCK, &stopSignals, &previous);
    while (!StopRequested())
        sigsuspend(&previous);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}
