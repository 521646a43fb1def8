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
    DestinationQueue(Destination *destination, std::function<qint64()> monotonicMs);

    Destination *destination() const { return m_destination; }
    void setStaleAfterMs(qint64 ms) { m_staleAfterMs = ms; }

    void add(const Report &report);
    // The destination answered the report under way; the next one starts.
    // Returns that report; nothing for a sequence not under way.
    std::optional<Report> takeFinished(quint64 sequence);
    // Reports still waiting are dropped; the one under way is left to end.
    void close();

    bool postUnderWay() const { return m_underWay.has_value(); }
    qsizetype waiting() const { return m_waiting.size(); }

private:
    void startNext();
    bool isStale(const Report &report) const;
    void dropStale(const Report &report) const;

    Destination *m_destination;
    std::function<qint64()> m_monotonicMs;
    QQueue<Report> m_waiting;
    std::optional<Report> m_underWay;
    qint64 m_staleAfterMs = 60000;
    bool m_closed = false;
};
