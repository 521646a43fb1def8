#pragma once

#include "posting/report.h"

#include <QObject>

// One place reports go to: an account on one service. The engine hands it
// one report at a time, in order, and waits for finished() before the next.
// A destination never blocks the thread that calls it.
class Destination : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The name in log places and the log panel ("Twitter").
    virtual QString name() const = 0;
    // Whether the report should go here (an account is connected and, for
    // reports from Vorlane, automatic posting is on).
    virtual bool takes(const Report &report) const = 0;
    // Starts posting; finished() follows once, later, never from inside post().
    virtual void post(const Report &report) = 0;
    // Zentrel is closing: a wait for the service's rate limit ends, a
    // report not yet begun is given up (one line each), and a request on
    // the wire is given graceMs at most to end. Returns at once; finished()
    // still follows for the report under way.
    virtual void stopPosting(qint64 graceMs) { Q_UNUSED(graceMs); }
    // Waits for a post under way to end; no post starts afterwards.
    virtual void shutDown() = 0;

signals:
    void finished(quint64 sequence, const PostOutcome &outcome);
    // A report of the service's client, in its "Info: name" / "OK" form.
    void clientReport(const QString &text1, const QString &text2);
};
