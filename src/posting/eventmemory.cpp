/*
 * Keeps one hash of recent events under string keys and answers, for each report, whether it is
 * new, whether it raises an intensity and which earlier post it follows. For a warning the order
 * is judge, mattersMost, remember, and later recordPost once a destination has posted; each step
 * reads what the one before left in the hash. Informations and detections are looked up and stored
 * in a single call. Expiry runs only at the start of judge, rememberQuakeInfo and
 * rememberDetection, so the other methods work on what those left.
 */
#include "posting/eventmemory.h"

#include "common/datetime.h"
#include "common/numbers.h"
#include "common/recordtext.h"
#include "compose/intensityscale.h"

#include <optional>

namespace {

// These prefixes cannot collide with the keys of keyIn, which begin with a digit: "info/1" beside
// "0/" and an event id.
const QString InformationKeyPrefix = QStringLiteral("info/");
const QString DetectionKeyPrefix = QStringLiteral("kmm/");

// Whether value is above the highest one remembered, which it then becomes.
template <class T> bool raises(std::optional<T> &highest, std::optional<T> value) {
    // An equal value is no raise, and a missing one leaves the highest as it was; the first value
    // present counts as raised.
    if (!value || (highest && *value <= *highest))
        return false;
    highest = value;
    return true;
}

QString keyIn(const QString &eventId, EEWFacts::Stream stream) {
    return QString::number(int(stream)) + QLatin1Char('/') + eventId;
}

std::optional<qint64> stampMs(const QString &stamp) {
    if (!IsTimeStamp(stamp))
        return std::nullopt;
    return DateTimeToMsecs(StrToDateTimeEx2(stamp));
}

} // namespace

EventMemory::Verdict EventMemory::judge(const EEWFacts &report, qint64 nowMs) {
    forgetOld(nowMs);
    const auto found = m_events.find(keyOf(report));
    // An empty id is never stored, so such a report is new each time. Nothing is inserted here: a
    // report that is not posted afterwards leaves no event behind.
    if (report.eventId.isEmpty() || found == m_events.end())
        return Verdict::NewEvent;
    // Only the time is refreshed, not lastPosted, so small steps add up: with 6.0 posted, 6.3 is
    // unchanged, but 6.5 is again measured against 6.0 and counts as changed.
    found->lastReportMs = nowMs;
    if (report.cancel)
        return Verdict::CancelOfPosted;
    return TellsSomethingNew(found->lastPosted, report) ? Verdict::Changed : Verdict::Unchanged;
}

// Must run before remember, which overwrites lastPosted and would leave the report compared with
// itself.
bool EventMemory::mattersMost(const EEWFacts &report) const {
    const auto found = m_events.constFind(keyOf(report));
    if (report.eventId.isEmpty() || found == m_events.cend() || found->lastPosted.eventId.isEmpty())
        return true;
    return MattersMost(found->lastPosted, report);
}

QString EventMemory::remember(const EEWFacts &report, qint64 nowMs) {
    if (report.eventId.isEmpty())
        return {};
    const QString key = keyOf(report);
    Event &event = m_events[key];
    event.lastPosted = report;
    event.lastReportMs = nowMs;
    // A cancel names no earthquake: the event stays the one it was.
    if (!report.originTime.isEmpty())
        event.originTime = report.originTime;
    if (!report.hypocentre.isEmpty())
        event.epicentre = report.hypocentre;
    // The result is not needed here; the highest code is kept so that a later information is
    // measured against the warnings too.
    raises(event.highestScale, EEWIntensityScale(report.maxIntensity));
    return key;
}

EventMemory::Earthquake EventMemory::rememberQuakeInfo(const QString &originTime,
                                                       const QString &epicentre,
                                                       const QString &maxScale, qint64 nowMs) {
    forgetOld(nowMs);
    Earthquake earthquake{sameEarthquake(originTime, epicentre), true};
    if (earthquake.key.isEmpty()) {
        // The counter only goes up, so a post that ends after its event was forgotten cannot be
        // recorded under a newer event's key.
        earthquake = {InformationKeyPrefix + QString::number(++m_informationEvents), false};
        m_events[earthquake.key].originTime = originTime;
    }
    Event &event = m_events[earthquake.key];
    // A 震度速報 names no epicentre; the information after it does.
    if (event.epicentre.isEmpty())
        event.epicentre = epicentre;
    // This also prolongs a warning's event that the information was matched to. A new event starts
    // at 0 and would be dropped by the next forgetOld without it.
    event.lastReportMs = nowMs;
    bool isScale = false;
    const int scale = maxScale.trimmed().toInt(&isScale);
    const bool raised = raises(event.highestScale, isScale && IsIntensityScale(scale) && scale > 0
                                                       ? std::optional<int>(scale)
                                                       : std::nullopt);
    earthquake.mattersMost = !earthquake.known || raised;
    return earthquake;
}

bool EventMemory::rememberDetection(const QString &detectionId, const QString &intensity,
                                    qint64 nowMs) {
    forgetOld(nowMs);
    const QString key = DetectionKeyPrefix + detectionId;
    // Asked before operator[] below, which creates the entry and would make every detection look
    // known.
    const bool first = !m_events.contains(key);
    Event &event = m_events[key];
    event.lastReportMs = nowMs;
    double estimate = 0;
    const bool raised =
        raises(event.highestEstimate,
               TryStrToFloat(intensity, estimate) ? std::optional<double>(estimate) : std::nullopt);
    return first || raised;
}

// Training and test events are no earthquake, and a cancelled one was none.
QString EventMemory::sameEarthquake(const QString &originTime, const QString &epicentre) const {
    const std::optional<qint64> origin = stampMs(originTime);
    if (!origin)
        return {};
    QString nearest;
    // One above the tolerance, because the test below is a strict less-than: origins 90000 ms
    // apart still match, 90001 ms do not.
    qint64 nearestDistance = SameOriginToleranceMs + 1;
    for (auto it = m_events.cbegin(); it != m_events.cend(); ++it) {
        const Event &event = *it;
        if (event.lastPosted.stream != EEWFacts::Stream::Real || event.lastPosted.cancel)
            continue;
        if (!epicentre.isEmpty() && !event.epicentre.isEmpty() && epicentre != event.epicentre)
            continue;
        const std::optional<qint64> other = stampMs(event.originTime);
        // An event without a readable origin time gets the current nearest distance and so can
        // never be chosen.
        const qint64 distance = other ? qAbs(*other - *origin) : nearestDistance;
        if (distance < nearestDistance) {
            nearest = it.key();
            nearestDistance = distance;
        }
    }
    return nearest;
}

void EventMemory::recordPost(const QString &key, const QString &destination,
                             const QString &postId) {
    // The event may have been forgotten while the post was under way; it is not created again for
    // it.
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

CancelledEvent EventMemory::cancelledBy(const EEWFacts &cancel) const {
    CancelledEvent event{QString(), QString(), cancel.eventId};
    const auto found = m_events.constFind(keyOf(cancel));
    if (cancel.eventId.isEmpty() || found == m_events.constEnd())
        return event;
    event.originTime = found->originTime;
    event.epicentre = found->epicentre;
    return event;
}

// A cancel names no stream of its own: it ends the real event of its id, or
// the training or test event when only such a one was posted.
QString EventMemory::keyOf(const EEWFacts &report) const {
    if (!report.cancel)
        return keyIn(report.eventId, report.stream);
    // The real event is tried first, so a cancel whose id is shared with a training event ends the
    // real one.
    for (const EEWFacts::Stream stream :
         {EEWFacts::Stream::Real, EEWFacts::Stream::Training, EEWFacts::Stream::Test}) {
        const QString key = keyIn(report.eventId, stream);
        if (m_events.contains(key))
            return key;
    }
    return keyIn(report.eventId, EEWFacts::Stream::Real);
}

void EventMemory::forgetOld(qint64 nowMs) {
    // An event exactly ForgetAfterMs old is kept. Its threads go with it, so a later report of
    // that id starts a new thread.
    m_events.removeIf([nowMs](const QHash<QString, Event>::iterator &it) {
        return nowMs - it->lastReportMs > ForgetAfterMs;
    });
}
