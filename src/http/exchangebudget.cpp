/*
 * Turns a deadline and an optional stop switch into one limit in process monotonic time, which
 * callers can test, measure or sleep against. Both use the largest qint64 for no limit, so the
 * nearer of the two is a plain minimum.
 */
#include "http/exchangebudget.h"

#include "common/monotonic.h"

#include <QThread>
#include <algorithm>

namespace {

constexpr qint64 SleepStepMs = 50;

} // namespace

void StopSwitch::stop(qint64 graceMs) {
    const qint64 cutOff = ProcessMonotonicMs() + std::max<qint64>(graceMs, 0);
    // A failed exchange reloads current, so the loop ends once another thread has set an equal or
    // nearer cut-off. After stop(5000) at 1000 the cut-off is 6000; stop(1000) at 2000 brings it
    // to 3000.
    qint64 current = m_cutOffAtMs.load();
    // The first stop counts; a later one may only bring the cut-off nearer.
    while (cutOff < current && !m_cutOffAtMs.compare_exchange_weak(current, cutOff)) {
    }
}

bool StopSwitch::stopped() const {
    return m_cutOffAtMs.load() != std::numeric_limits<qint64>::max();
}

ExchangeBudget ExchangeBudget::within(qint64 msFromNow, const StopSwitch *stop) {
    ExchangeBudget budget;
    budget.stop = stop;
    if (msFromNow >= 0)
        budget.deadlineMs = ProcessMonotonicMs() + msFromNow;
    return budget;
}

bool ExchangeBudget::spent() const {
    return stopped() || (deadlineMs != NoDeadline && ProcessMonotonicMs() >= deadlineMs);
}

qint64 ExchangeBudget::endMs() const {
    return std::min(deadlineMs, stop ? stop->cutOffAtMs() : NoDeadline);
}

qint64 ExchangeBudget::msLeft() const {
    const qint64 end = endMs();
    if (end == NoDeadline)
        return NoDeadline;
    return std::max<qint64>(0, end - ProcessMonotonicMs());
}

bool ExchangeBudget::sleep(qint64 msecs) const {
    // Short steps let a stop from another thread be noticed within about 50 ms; 120 ms are slept
    // as 50, 50 and 20.
    const qint64 until = ProcessMonotonicMs() + msecs;
    for (qint64 now = ProcessMonotonicMs(); now < until; now = ProcessMonotonicMs()) {
        if (spent())
            return false;
        QThread::msleep(std::min(SleepStepMs, until - now));
    }
    return !spent();
}
