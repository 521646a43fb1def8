/*
 * Feeds a destination from a waiting line, one report at a time. add() and finish() both end in
 * startNext(), which does nothing while a report is under way, so a started report that is never
 * finished holds up the rest. The clock passed in must be the one arrivedMs was taken from.
 * Nothing is locked, so calls belong on one thread.
 */
#include "posting/destinationqueue.h"

#include "common/logfile.h"
#include "common/logplaces.h"
#include "posting/destination.h"

DestinationQueue::DestinationQueue(Destination *destination, std::function<qint64()> monotonicMs)
    : m_destination(destination), m_monotonicMs(std::move(monotonicMs)) {}

void DestinationQueue::add(const Report &report) {
    if (m_closed)
        return;
    m_waiting.enqueue(report);
    startNext();
}

void DestinationQueue::finish(quint64 sequence, const PostOutcome &outcome,
                              const FinishedHandler &handler) {
    if (!m_underWay || m_underWay->sequence != sequence)
        return;
    // The copy must come before reset(), which destroys the stored report the handler still needs.
    const Report finished = *m_underWay;
    m_underWay.reset();
    // The next report may answer this one's post: the handler records it first.
    handler(m_destination->name(), finished, outcome);
    startNext();
}

void DestinationQueue::close() {
    // finish() still tells the handler about the report under way, but this flag keeps startNext()
    // from starting another.
    m_closed = true;
    while (!m_waiting.isEmpty())
        WriteErrorLogQuietly(LogPlace::PostingPrefix + m_destination->name(),
                             LogMessage::EndedBeforePosting.arg(m_waiting.dequeue().label()));
}

void DestinationQueue::startNext() {
    // Goes round again only after a stale report; a posted one sets m_underWay and ends the loop.
    while (!m_underWay && !m_waiting.isEmpty() && !m_closed) {
        Report report = m_waiting.dequeue();
        if (isStale(report)) {
            dropStale(report);
            continue;
        }
        if (report.kind != ReportKind::Manual) {
            // The time left for posting: with a limit of 60000, a report that arrived 45000 ms ago
            // has 15000.
            report.msUntilStale = m_staleAfterMs - (m_monotonicMs() - report.arrivedMs);
            report.staleAfterMs = m_staleAfterMs;
        }
        // Runs before the copy into m_underWay, so the handler later sees the report as it was
        // posted.
        if (m_preparer)
            m_preparer(report, m_destination->name());
        m_underWay = report;
        m_destination->post(report);
    }
}

bool DestinationQueue::isStale(const Report &report) const {
    // What a person typed is posted whenever it can be.
    if (report.kind == ReportKind::Manual)
        return false;
    // A report exactly as old as the limit is still posted.
    return m_monotonicMs() - report.arrivedMs > m_staleAfterMs;
}

void DestinationQueue::dropStale(const Report &report) const {
    const qint64 ageSeconds = (m_monotonicMs() - report.arrivedMs) / 1000;
    WriteErrorLogQuietly(LogPlace::PostingPrefix + m_destination->name(),
                         LogMessage::StaleReport.arg(report.label()).arg(ageSeconds));
}
