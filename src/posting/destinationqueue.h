#pragma once

#include "posting/report.h"

#include <QQueue>
#include <functional>
#include <optional>

class Destination;

// The reports waiting for one destination, posted one at a time in order.
// A report that waited longer than the age limit is dropped with one
// error-log line instead of being posted late.
class DestinationQueue {
public:
    // Fills in what a report takes from the posts before it (the post it
    // answers), as it starts on this destination.
    using Preparer = std::function<void(Report &report, const QString &destinationName)>;
    // What the destination answered, told before the next report starts.
    using FinishedHandler = std::function<void(const QString &destinationName, const Report &report,
                                               const PostOutcome &outcome)>;

    DestinationQueue(Destination *destination, std::function<qint64()> monotonicMs);

    Destination *destination() const { return m_destination; }
    void setStaleAfterMs(qint64 ms) { m_staleAfterMs = ms; }
    void setPreparer(Preparer preparer) { m_preparer = std::move(preparer); }

    void add(const Report &report);
    // The destination answered the report under way: the handler learns of
    // it, then the next one starts. A sequence not under way is ignored.
    void finish(quint64 sequence, const PostOutcome &outcome, const FinishedHandler &handler);
    // Reports still waiting are dropped, one error-log line each; the one
    // under way is left to end.
    void close();

    bool postUnderWay() const { return m_underWay.has_value(); }
    qsizetype waiting() const { return m_waiting.size(); }

private:
    void startNext();
    bool isStale(const Report &report) const;
    void dropStale(const Report &report) const;

    Destination *m_destination;
    std::function<qint64()> m_monotonicMs;
    Preparer m_preparer;
    QQueue<Report> m_waiting;
    std::optional<Report> m_underWay;
    qint64 m_staleAfterMs = 60000;
    bool m_closed = false;
};
