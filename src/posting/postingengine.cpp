/*
 * Puts record lines from both sources into one queue and takes them out at the set pace;
 * DispatchLine then calls back the handler for the line's kind. The handler composes the record,
 * stops if it is not meant for the destinations, asks the event memory how it relates to earlier
 * posts and passes a report to handOut, which gives it to the destination queues. Outcomes return
 * through the finished signal, and the post ids they carry are what fillReply uses for later
 * replies. The handlers read the arrival time and source of the current line from members that
 * dispatchOne sets first.
 */
#include "posting/postingengine.h"

#include "common/appdir.h"
#include "common/error.h"
#include "common/logfile.h"
#include "common/logplaces.h"
#include "common/monotonic.h"
#include "common/recordtext.h"
#include "compose/canceltext.h"
#include "compose/defaults.h"
#include "compose/quakeinfodefaults.h"
#include "compose/quakeinforecord.h"
#include "posting/destination.h"
#include "posting/destinationqueue.h"

namespace {

// A record line's kind, time stamp and number are enough to name it in a log line.
constexpr int MaxShownRecordLength = 40;

} // namespace

PostingEngine::PostingEngine(PostingEnvironment env, QObject *parent)
    : QObject(parent), m_env(std::move(env)) {
    // composeContext dereferences the clock and nowMs calls the function without a check, so both
    // must be set from here on.
    if (!m_env.clock)
        m_env.clock = &Clock::system();
    if (!m_env.monotonicMs)
        m_env.monotonicMs = ProcessMonotonicMs;
    m_paceTimer.setSingleShot(true);
    // A coarse timer may be some 5 percent off, about 12 ms in 250, and dispatchOne does not check
    // the pace again when the timer fires.
    m_paceTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_paceTimer, &QTimer::timeout, this, &PostingEngine::dispatchOne);
}

// Done in the destructor's body, while the queues still exist and QObject has not yet deleted the
// child destinations.
PostingEngine::~PostingEngine() {
    shutDown();
}

void PostingEngine::setSettings(const PostingSettings &settings) {
    m_settings = settings;
    // Queues already there get the new limit at once, waiting reports included; addDestination
    // sets it for those that come later.
    for (const auto &queue : m_queues)
        queue->setStaleAfterMs(qint64(m_settings.staleAfterSeconds) * 1000);
}

void PostingEngine::addDestination(Destination *destination) {
    destination->setParent(this);
    auto queue = std::make_unique<DestinationQueue>(destination, m_env.monotonicMs);
    queue->setStaleAfterMs(qint64(m_settings.staleAfterSeconds) * 1000);
    // The queue gets a callback instead of finished reply ids, because handOut gives all
    // destinations the same report while each has a thread of its own.
    queue->setPreparer([this](Report &report, const QString &name) { fillReply(report, name); });
    // Stays valid after the move below: the vector holds pointers, and its growth does not move
    // the queue itself.
    DestinationQueue *raw = queue.get();
    connect(destination, &Destination::finished, this,
            [this, raw](quint64 sequence, const PostOutcome &outcome) {
                raw->finish(
                    sequence, outcome,
                    [this](const QString &name, const Report &report, const PostOutcome &result) {
                        // Recorded before the signal, so a slot that reacts to it finds the event
                        // memory up to date.
                        recordPost(name, report, result);
                        emit postFinished(name, report, result);
                    });
            });
    connect(destination, &Destination::clientReport, this, &PostingEngine::clientReport);
    m_queues.push_back(std::move(queue));
}

// ---- Records in ----------------------------------------------------------------

void PostingEngine::enqueue(const QString &line) {
    enqueueFrom(RecordSource::Vorlane, line);
}

void PostingEngine::enqueueFeed(const QString &line) {
    const QString kind = line.section(QLatin1Char(','), 0, 0);
    // Compared as text, so "00" or " 0" is refused as well.
    static const QStringList FeedKinds = {QStringLiteral("0"), QStringLiteral("3"),
                                          QString::number(QuakeInfoRecordKind)};
    if (!FeedKinds.contains(kind)) {
        WriteErrorLogQuietly(FeedPlace::Message, FeedMessage::NotAFeedRecord.arg(
                                                     RemoveControlCharacters(kind.left(8))));
        return;
    }
    enqueueFrom(RecordSource::Feed, line);
}

void PostingEngine::enqueueFrom(RecordSource source, const QString &line) {
    if (m_shutDown)
        return;
    // The arrival time is taken here and not at dispatch, so the wait in this queue counts towards
    // a report's age. With an idle engine the next call dispatches the line before enqueue
    // returns.
    m_lines.enqueue({line, nowMs(), source});
    scheduleDispatch();
}

void PostingEngine::scheduleDispatch() {
    if (m_lines.isEmpty() || m_paceTimer.isActive() || m_shutDown)
        return;
    // A negative m_lastDispatchMs means nothing was dispatched yet. With a pace of 250 and the
    // last dispatch at 1000, a line at 1100 waits 150 ms, while one at 1300 gives -50 and goes at
    // once.
    const qint64 wait = m_lastDispatchMs < 0 ? 0 : m_lastDispatchMs + m_env.paceMs - nowMs();
    if (wait <= 0)
        dispatchOne();
    else
        m_paceTimer.start(int(wait));
}

void PostingEngine::dispatchOne() {
    if (m_lines.isEmpty() || m_shutDown)
        return;
    const QueuedLine queued = m_lines.dequeue();
    // Set before DispatchLine: a line enqueued from within it then waits for the pace instead of
    // being dispatched inside this one and replacing the m_current members.
    m_lastDispatchMs = nowMs();
    m_currentArrivedMs = queued.arrivedMs;
    m_currentSource = queued.source;
    try {
        DispatchLine(queued.line, *this, queued.source);
    } catch (const std::exception &e) {
        // The line is dropped; the ones behind it still go.
        WriteErrorLogQuietly(LogPlace::DispatchTick, ExceptionMessage(e));
    }
    // The pace runs from the start of this dispatch, so time spent composing is part of it and not
    // added to it.
    scheduleDispatch();
}

void PostingEngine::PostTweet(const QString &line) {
    const EEWFacts facts = ReadEEWFacts(line);
    // Tested before judge, so the second copy of a report does not prolong its event.
    if (cameByAnotherWay(facts))
        return;
    const EventMemory::Verdict verdict = m_events.judge(facts, m_currentArrivedMs);
    // A copy, so that lifting the conditions below holds for this record alone.
    EEWPostSettings settings = m_settings.eew;
    // Whoever saw the warning must see it withdrawn, whatever the conditions.
    if (verdict == EventMemory::Verdict::CancelOfPosted)
        settings.conditionsOn = false;
    const ComposedRecord record = ComposeEEWRecord(line, settings, composeContext());
    // A record held back here is entered neither as delivered nor as posted, so the next report is
    // still compared with the last one that went out.
    if (RouteOf(record) != RecordRoute::Destinations)
        return;
    Report report = reportOf(record);
    // The tag alone would read the same for every cancel.
    if (facts.cancel)
        report.text = CancelText(report.text, m_events.cancelledBy(facts));
    // Placed before the OnlyChanges return, so that the other source's copy of a report left out
    // there is recognised too.
    m_delivered.remember(facts, m_currentSource, m_currentArrivedMs);
    if (verdict == EventMemory::Verdict::Unchanged && m_settings.onlyChanges) {
        WriteInfoLogOrWarn(LogPlace::OnlyChanges, LogMessage::NothingNew.arg(report.label()));
        return;
    }
    // Asked before remember in the next line makes this report the last posted one.
    report.mattersMost = m_events.mattersMost(facts);
    report.eventKey = m_events.remember(facts, m_currentArrivedMs);
    // With OnlyChanges off an unchanged report gets this far and answers the event's earlier post
    // as well.
    report.threaded = m_settings.thread && verdict != EventMemory::Verdict::NewEvent;
    handOut(report);
}

// A report that went out (or was judged to tell nothing new) from one
// source is left out when the other brings it.
bool PostingEngine::cameByAnotherWay(const EEWFacts &facts) {
    const std::optional<RecordSource> other =
        m_delivered.otherSource(facts, m_currentSource, m_currentArrivedMs);
    if (!other)
        return false;
    // Filled only as far as needed for label() to name the report in the log line.
    Report named;
    named.eventId = facts.eventId;
    named.reportNumber = facts.reportNumber;
    WriteInfoLogOrWarn(LogPlace::Duplicate,
                       LogMessage::AlreadyReceived.arg(named.label(), RecordSourceName(*other)));
    return true;
}

// A detection's first report and a higher estimated intensity (field 3)
// matter most.
void PostingEngine::PostKMMTweet(const QString &line) {
    const ComposedRecord record = ComposeKMMRecord(line, m_settings.kmm, composeContext());
    const RecordRoute route = RouteOf(record);
    // A record for the panel is shown and then leaves at the next test, so it never enters the
    // memory as a detection that went out.
    if (route == RecordRoute::Panel)
        emit panelText(OutputExampleText(*record.tweet));
    if (route != RecordRoute::Destinations)
        return;
    Report report = reportOf(record);
    // Fields count from 0: "a,b,c,2.5" gives "2.5".
    const QString intensity = RemoveControlCharacters(line).section(QLatin1Char(','), 3, 3);
    // No eventKey is set, so a detection's posts are not recorded and its later reports go out on
    // their own.
    report.mattersMost = m_events.rememberDetection(record.eventId, intensity, m_currentArrivedMs);
    handOut(report);
}

// Not subject to OnlyChanges: every information is news of its own.
void PostingEngine::PostQuakeInfo(const QString &line) {
    const ComposedRecord record =
        ComposeQuakeInfoRecord(line, m_settings.quakeInfo, composeContext());
    if (RouteOf(record) != RecordRoute::Destinations)
        return;
    Report report = reportOf(record);
    const QuakeInfoRecord info = ReadQuakeInfoRecord(RemoveControlCharacters(line));
    const EventMemory::Earthquake earthquake = m_events.rememberQuakeInfo(
        info.originTime, info.epicentre, info.maxScale, m_currentArrivedMs);
    report.mattersMost = earthquake.mattersMost;
    report.eventKey = earthquake.key;
    // An information can thus answer the post of a warning, since both share one event once their
    // origin times match.
    report.threaded = m_settings.thread && earthquake.known;
    handOut(report);
}

// Callers must have seen RouteOf give Destinations first, as the tweet is dereferenced unchecked.
// Sequence, eventKey, threaded and mattersMost are left to the handlers and handOut.
Report PostingEngine::reportOf(const ComposedRecord &record) const {
    Report report;
    report.kind = record.kind;
    report.text = record.tweet->text;
    report.picture = record.tweet->picture;
    report.altText = record.altText;
    report.eventId = record.eventId;
    report.reportNumber = record.reportNumber;
    report.arrivedMs = m_currentArrivedMs;
    return report;
}

// ---- Threads of posts ----------------------------------------------------------

void PostingEngine::recordPost(const QString &destinationName, const Report &report,
                               const PostOutcome &outcome) {
    // A failed post must not become something to answer. Manual posts and detections have no key
    // and stop here too.
    if (outcome.ok && !report.eventKey.isEmpty())
        m_events.recordPost(report.eventKey, destinationName, outcome.postId);
}

// Answers the last post that succeeded on this destination; a report whose
// event has no post there yet goes out on its own.
void PostingEngine::fillReply(Report &report, const QString &destinationName) const {
    if (!report.threaded)
        return;
    const EventMemory::Thread thread = m_events.thread(report.eventKey, destinationName);
    // After posts A and B the thread holds root A and last B, so the third post answers B and
    // names A as its root.
    report.replyTo = thread.last;
    report.threadRoot = thread.root;
}

void PostingEngine::postManual(const QString &text) {
    postManualTo(QString(), text);
}

// Manual text goes past the record queue and its pace and is handed out at once. A name that no
// destination bears posts nothing.
void PostingEngine::postManualTo(const QString &destinationName, const QString &text) {
    if (m_shutDown)
        return;
    Report report;
    report.kind = ReportKind::Manual;
    report.text = text;
    report.arrivedMs = nowMs();
    handOut(report, destinationName);
}

void PostingEngine::handOut(const Report &report, const QString &onlyTo) {
    Report numbered = report;
    // One number per report, shared by all destinations, and used up even when none of them takes
    // it.
    numbered.sequence = m_nextSequence++;
    for (const auto &queue : m_queues) {
        Destination *destination = queue->destination();
        if (!onlyTo.isEmpty() && destination->name() != onlyTo)
            continue;
        if (destination->takes(numbered))
            queue->add(numbered);
    }
}

// ---- The rest ------------------------------------------------------------------

std::optional<QString> PostingEngine::outputExample(ReportKind kind) const {
    // Examples are only composed: they touch neither the event memory nor the queues. A kind not
    // tested for here, such as Manual, gets the warning sample.
    if (kind == ReportKind::Kmm)
        return OutputExample(ComposeKMMRecord(KMMSampleRecord(), m_settings.kmm, composeContext()));
    if (kind == ReportKind::QuakeInfo) {
        // The sample is a 震度1 information: the example shows the template
        // whatever the least intensity.
        QuakeInfoPostSettings settings = m_settings.quakeInfo;
        // Reset on the copy, so the real least intensity stays in force for records.
        settings.minScale.reset();
        return OutputExample(
            ComposeQuakeInfoRecord(QuakeInfoSampleRecord(), settings, composeContext()));
    }
    return OutputExample(ComposeEEWRecord(EEWSampleRecord(), m_settings.eew, composeContext()));
}

bool PostingEngine::busy() const {
    for (const auto &queue : m_queues) {
        if (queue->postUnderWay())
            return true;
    }
    return false;
}

void PostingEngine::stop() {
    if (m_shutDown)
        return;
    // Set before anything is dropped or closed, so that calls arriving meanwhile find the engine
    // shut and add nothing.
    m_shutDown = true;
    m_paceTimer.stop();
    while (!m_lines.isEmpty())
        WriteErrorLogQuietly(LogPlace::PostingPrefix + LogPlace::RecordQueue,
                             LogMessage::EndedBeforeComposing.arg(
                                 RemoveControlCharacters(m_lines.dequeue().line.section(',', 0, 2))
                                     .left(MaxShownRecordLength)));
    for (const auto &queue : m_queues) {
        queue->close();
        queue->destination()->stopPosting(m_env.closeGraceMs);
    }
}

void PostingEngine::shutDown() {
    // Every destination is told to stop before the first one is waited for, so their grace times
    // overlap instead of adding up.
    stop();
    if (m_destinationsShutDown)
        return;
    // A flag of its own, because stop() may have run long before and m_shutDown cannot tell
    // whether the destinations were shut down; the destructor comes through here again.
    m_destinationsShutDown = true;
    for (const auto &queue : m_queues)
        queue->destination()->shutDown();
}

// Built anew for each record, so a changed area code or map address counts from the next one.
ComposeContext PostingEngine::composeContext() const {
    const int area = m_env.currentAreaCode ? m_env.currentAreaCode() : DefaultAreaCode;
    const QString dir = m_env.appDir.isEmpty() ? AppDir() : m_env.appDir;
    return ComposeContext{*m_env.clock, area, m_settings.mapsUrl, dir};
}

qint64 PostingEngine::nowMs() const {
    // The queues were given the same function, so a report's arrivedMs and their own reading of
    // the time can be compared.
    return m_env.monotonicMs();
}
