#include "common/monotonic.h"

#include <QElapsedTimer>

qint64 ProcessMonotonicMs() {
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}
