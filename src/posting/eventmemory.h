#pragma once

#include "compose/canceltext.h"
#include "posting/eewfacts.h"

#include <QHash>
#include <QString>
#include <optional>

// What the engine remembers of the earthquakes it posted while their reports
// still come in: per event, the last report posted, the earthquake's origin
// time and epicentre, and, per destination, the first and the last post made
// of it. An event is forgotten ForgetAfterMs after its last report; nothing
// is kept beyond the run.
class EventMemory {
public:
    static constexpr qint64 ForgetAfterMs = 10 * 60 * 1000;
    // How far an earthquake information's origin time may lie from a
    // warning's of the same earthquake: the information gives it to the
    // minute, the warning to the second, and the warning's estimate moves
    // from one report to the next.
    static constexpr qint64 SameOriginToleranceMs = 90 * 1000;

    // What a report is to the events remembered.
    enum class Verdict {
        NewEvent,       // no report of its event was posted (or it was forgotten)
        Changed,        // a later report that tells something new
        Unchanged,      // a later report that tells nothing new
        CancelOfPosted, // the cancel of an event that was posted
    };

    // The posts of one event on one destination; empty where none succeeded.
    struct Thread {
        QString root;
        QString last;
    };

    // Judges a report arriving at nowMs (a steady clock). Events whose last
    // report is older than ForgetAfterMs are forgotten first; the report then
    // counts as its event's latest.
    Verdict judge(const EEWFacts &report, qint64 nowMs);
    // Whether the report matters most (MattersMost) against the last one
    // posted of its event; an event's first report does. Call after judge.
    bool mattersMost(const EEWFacts &report) const;
    // The report goes out: it is its event's last posted report from now on.
    // Returns the event's key; empty for a report without an event id.
    QString remember(const EEWFacts &report, qint64 nowMs);
    // An earthquake information (地震情報) that goes out at nowMs, as an
    // event of the earthquake it is about: the event of a real warning or of
    // an earlier information whose origin time lies within
    // SameOriginToleranceMs and whose epicentre has the same name (where
    // both name one), the nearest in time; else a new event of its own, so
    // that the informations after it find it.
    // It matters most (for a destination short of posts) when it is the
    // first report of its earthquake, or its maximum intensity (maxScale,
    // the information's code: 10 for 震度1 ... 70 for 震度7) is above every
    // one posted of the earthquake, warnings included.
    struct Earthquake {
        QString key;
        bool known = false; // an event of it was remembered already
        bool mattersMost = false;
    };
    Earthquake rememberQuakeInfo(const QString &originTime, const QString &epicentre,
                                 const QString &maxScale, qint64 nowMs);
    // A strong-motion detection (its id: the detection time) that goes out
    // at nowMs with its estimated intensity ("2.5"): whether it matters most,
    // as the detection's first report and an intensity above every one
    // posted of it do. The detection is remembered as an event of its own.
    bool rememberDetection(const QString &detectionId, const QString &intensity, qint64 nowMs);
    // A destination made a post of the event under that key; the first one
    // becomes the root of its thread there. Ignored for an event forgotten.
    void recordPost(const QString &key, const QString &destination, const QString &postId);
    Thread thread(const QString &key, const QString &destination) const;
    // What names the event a cancel withdraws: the origin time and epicentre
    // remembered of it (empty when it was not posted or was forgotten) and
    // the cancel's event id.
    CancelledEvent cancelledBy(const EEWFacts &cancel) const;
    qsizetype eventCount() const { return m_events.size(); }

private:
    struct Event {
        EEWFacts lastPosted; // empty for an event of informations alone
        QString originTime;  // a 14-digit local time stamp
        QString epicentre;
        qint64 lastReportMs = 0;
        // The highest intensity posted of it: an intensity code of the
        // warnings and informations, a strong-motion detection's estimate.
        std::optional<int> highestScale;
        std::optional<double> highestEstimate;
        QHash<QString, Thread> threads; // by destination name
    };

    QString keyOf(const EEWFacts &report) const;
    QString sameEarthquake(const QString &originTime, const QString &epicentre) const;
    void forgetOld(qint64 nowMs);

    QHash<QString, Event> m_events;
    quint64 m_informationEvents = 0; // numbers the events of informations alone
};
