#include "posting/eventmemory.h"

namespace {

QString keyIn(const QString &eventId, EEWFacts::Stream stream) {
    return QString::number(int(stream)) + QLatin1Char('/') + eventId;
}

} // namespace

EventMemory::Verdict EventMemory::judge(const EEWFacts &report, qint64 nowMs) {
    forgetOld(nowMs);
    const auto found = m_events.find(keyOf(report));
    if (report.eventId.isEmpty() || found == m_events.end())
        return Verdict::NewEvent;
    found->lastReportMs = nowMs;
    if (report.cancel)
        return Verdict::CancelOfPosted;
    return TellsSomethingNew(found->lastPosted, report) ? Verdict::Changed : Verdict::Unchanged;
}

QString EventMemory::remember(const EEWFacts &report, qint64 nowMs) {
    if (report.eventId.isEmpty())
        return {};
    const QString key = keyOf(report);
    Event &event = m_events[key];
    event.lastPosted = report;
    event.lastReportMs = nowMs;
    return key;
}

void EventMemory::recordPost(const QString &key, const QString &destination,
                             const QString &postId) {
    const auto found = m_events.find(key);
    if (found == m_events.end() || postId.isEmpty())
        return;
    Thread &thread = found->threads[destination];
    if (thread.root.isEmpty())
        thread.root = postId;
    thread.last = postId;
}

EventMemory::Thread EventMemory::thread(const QString &key, const QString &destination) const {
    const auto found = m_events.constFind(key);
    return found == m_events.constEnd() ? Thread() : found->threads.value(destination);
}

// A cancel names no stream of its own: it ends the real event of its id, or
// the training or test event when only such a one was posted.
QString EventMemory::keyOf(const EEWFacts &report) const {
    if (!report.cancel)
        return keyIn(report.eventId, report.stream);
    for (const EEWFacts::Stream stream :
         {EEWFacts::Stream::Real, EEWFacts::Stream::Training, EEWFacts::Stream::Test}) {
        const QString key = keyIn(report.eventId, stream);
        if (m_events.contains(key))
            return key;
    }
    return keyIn(report.eventId, EEWFacts::Stream::Real);
}

void EventMemory::forgetOld(qint64 nowMs) {
    m_events.removeIf([nowMs](const QHash<QString, Event>::iterator &it) {
        return nowMs - it->lastReportMs > ForgetAfterMs;
    });
}
