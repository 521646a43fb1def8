/*
 * Measures elapsed time from one timer started on first use, and clamps 64-bit waits to int.
 */
#include "common/monotonic.h"

#include <QElapsedTimer>

#include <algorithm>
#include <limits>

qint64 ProcessMonotonicMs() {
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

int TimerIntervalMs(qint64 ms) {
    // Clamping comes before the cast, so an oversized wait cannot wrap round to a negative one.
    return int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max()));
}
