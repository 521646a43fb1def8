#pragma once

#include "posting/deliveredreports.h"
#include "posting/dispatch.h"
#include "posting/eventmemory.h"
#include "posting/postingenvironment.h"
#include "posting/postingsettings.h"
#include "posting/recordcomposer.h"

#include <QObject>
#include <QQueue>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

class Destination;
class DestinationQueue;

// Takes the record lines of Vorlane and of the feed, composes each through
// the templates and send conditions, and hands what is to be posted to every
// destination. Records are taken strictly in order of arrival, whatever
// their source, at most one per pace; a record reaching an idle engine is
// taken at once, and no timer runs while nothing waits. Each destination
// posts on its own: one that is slow or down delays no other. The engine
// remembers the earthquakes it posted for a while: a later report may be
// left out when it tells nothing new, and may answer the event's previous
// post on each destination, as may an earthquake information of the
// earthquake. A warning that came from the other source already is left out.
class PostingEngine : public QObject, private DispatchTarget {
    Q_OBJECT
public:
    explicit PostingEngine(PostingEnvironment env, QObject *parent = nullptr);
    ~PostingEngine() override;

    // The options as they are now; the next record reads them.
    void setSettings(const PostingSettings &settings);

    // The engine owns the destination from here on.
    void addDestination(Destination *destination);

    // A record line from Vorlane; ignored after shutDown().
    void enqueue(const QString &line);
    // A record line from the feed: a warning (kind 0), a cancel (3) or an
    // earthquake information (8). Any other kind is refused with one
    // error-log line. Ignored after shutDown().
    void enqueueFeed(const QString &line);
    // The manual post box's text, to every destination that takes it.
    void postManual(const QString &text);
    // A manual post to the one destination of that name (a test post); to
    // every destination that takes it when the name is empty.
    void postManualTo(const QString &destinationName, const QString &text);
    // The sample record of the kind through its path, as the example window shows it.
    std::optional<QString> outputExample(ReportKind kind) const;

    // A post is under way on some destination.
    bool busy() const;
    qsizetype queuedRecordCount() const { return m_lines.size(); }
    // Zentrel is closing; returns at once. Takes nothing more, drops the
    // records and reports that wait (one error-log line each) and ends every
    // wait for a service's rate limit; a request on the wire is given
    // PostingEnvironment::closeGraceMs at most. busy() turns false once the
    // posts under way have told how they ended.
    void stop();
    // stop(), then waits for the posts under way.
    void shutDown();

signals:
    // A line for the log panel as it stands ("log only" records).
    void panelText(const QString &text);
    // A destination client's report, "Info: name" / "OK" or "Error: name" / why.
    void clientReport(const QString &text1, const QString &text2);
    // A destination answered a report: posted (outcome.ok) or failed.
    void postFinished(const QString &destinationName, const Report &report,
                      const PostOutcome &outcome);

private:
    struct QueuedLine {
        QString line;
        qint64 arrivedMs;
        RecordSource source;
    };

    void enqueueFrom(RecordSource source, const QString &line);
    void PostTweet(const QString &line) override;
    void PostKMMTweet(const QString &line) override;
    void PostQuakeInfo(const QString &line) override;
    bool cameByAnotherWay(const EEWFacts &facts);
    void scheduleDispatch();
    void dispatchOne();
    Report reportOf(const ComposedRecord &record) const;
    void recordPost(const QString &destinationName, const Report &report,
                    const PostOutcome &outcome);
    void fillReply(Report &report, const QString &destinationName) const;
    // To every destination that takes the report, or only to the one named.
    void handOut(const Report &report, const QString &onlyTo = QString());
    ComposeContext composeContext() const;
    qint64 nowMs() const;

    PostingEnvironment m_env;
    PostingSettings m_settings;
    EventMemory m_events;
    DeliveredReports m_delivered;
    std::vector<std::unique_ptr<DestinationQueue>> m_queues;
    QQueue<QueuedLine> m_lines;
    QTimer m_paceTimer;
    qint64 m_lastDispatchMs = -1;
    qint64 m_currentArrivedMs = 0; // of the line being dispatched
    RecordSource m_currentSource = RecordSource::Vorlane;
    quint64 m_nextSequence = 1;
    bool m_shutDown = false;
    bool m_destinationsShutDown = false;
};
