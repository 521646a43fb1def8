#pragma once

#include <QtGlobal>
#include <atomic>
#include <limits>

// Ends the exchanges of a destination when Zentrel closes: once stopped, no
// exchange starts, and one already on the wire is given at most the grace
// period to end. Safe to use from several threads.
class StopSwitch {
public:
    // Stops, if not stopped already; the exchanges still on the wire may
    // run graceMs longer.
    void stop(qint64 graceMs);
    bool stopped() const;
    // Process monotonic time at which an exchange still on the wire is cut
    // off; the far future while not stopped.
    qint64 cutOffAtMs() const { return m_cutOffAtMs.load(); }

private:
    std::atomic<qint64> m_cutOffAtMs{std::numeric_limits<qint64>::max()};
};

// What bounds the exchanges of one piece of work (one report on one
// destination): none starts after the deadline or once the switch is off,
// and one on the wire ends by the deadline, or the switch's cut-off.
struct ExchangeBudget {
    static constexpr qint64 NoDeadline = std::numeric_limits<qint64>::max();

    qint64 deadlineMs = NoDeadline; // process monotonic time
    const StopSwitch *stop = nullptr;

    // msFromNow from now on; none for a negative value.
    static ExchangeBudget within(qint64 msFromNow, const StopSwitch *stop = nullptr);

    bool stopped() const { return stop && stop->stopped(); }
    // Stopped, or the deadline has passed.
    bool spent() const;
    // The moment an exchange must end by, whichever of the two comes first.
    qint64 endMs() const;
    // Milliseconds until endMs(), at least 0; NoDeadline while unbounded.
    qint64 msLeft() const;
    // Sleeps msecs, in short steps; false, early, when the budget ran out.
    bool sleep(qint64 msecs) const;
};
