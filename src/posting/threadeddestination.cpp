#include "posting/threadeddestination.h"

#include "common/logplaces.h"
#include "common/monotonic.h"

#include <QList>
#include <algorithm>

namespace {

struct ClientReport {
    QString text1, text2;
};

constexpr qint64 WaitStepMs = 100;

} // namespace

ThreadedDestination::ThreadedDestination(QString name, std::unique_ptr<DestinationClient> client,
                                         QObject *parent)
    : Destination(parent), m_name(std::move(name)), m_worker(new QObject),
      m_client(std::move(client)) {
    m_thread.setObjectName(LogPlace::PostingPrefix + m_name);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
    // Starts what the first post would wait for now, off the main thread.
    QMetaObject::invokeMethod(
        m_worker, [this] { m_client->warmUp(); }, Qt::QueuedConnection);
}

ThreadedDestination::~ThreadedDestination() {
    shutDown();
}

bool ThreadedDestination::takes(const Report &report) const {
    if (m_stopped)
        return false;
    return report.kind == ReportKind::Manual ? m_takesManual : m_takesAutomatic;
}

void ThreadedDestination::setTakes(bool manual, bool automatic) {
    m_takesManual = manual;
    m_takesAutomatic = automatic;
}

void ThreadedDestination::setClient(std::unique_ptr<DestinationClient> client) {
    if (m_stopped)
        return;
    // Handed over as a raw pointer: a queued call's functor must be copyable.
    DestinationClient *raw = client.release();
    QMetaObject::invokeMethod(
        m_worker, [this, raw] { m_client.reset(raw); }, Qt::QueuedConnection);
}

void ThreadedDestination::post(const Report &report) {
    QMetaObject::invokeMethod(
        m_worker, [this, report] { postOnWorker(report); }, Qt::QueuedConnection);
}

void ThreadedDestination::shutDown() {
    if (m_stopped)
        return;
    m_stopped = true;
    m_stopping = true;
    // Returns once a post under way has ended; quitting at once would cut
    // the client's wait short and report a post that may have gone out as lost.
    QMetaObject::invokeMethod(
        m_worker, [] {}, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

// ---- On the worker thread -------------------------------------------------------

void ThreadedDestination::postOnWorker(const Report &report) {
    QList<ClientReport> reports;
    const ClientReportSink collect = [&reports](const QString &text1, const QString &text2) {
        reports.append({text1, text2});
    };
    PostOutcome outcome;
    if (waitOutRateLimit(report, collect)) {
        outcome = m_client->post(report, collect);
        if (outcome.retryAfterMs > 0)
            m_notBeforeMs = ProcessMonotonicMs() + outcome.retryAfterMs;
    } else {
        outcome.message = reports.last().text2;
    }
    const quint64 sequence = report.sequence;
    QMetaObject::invokeMethod(
        this,
        [this, reports, sequence, outcome] {
            for (const ClientReport &r : reports)
                emit clientReport(r.text1, r.text2);
            emit finished(sequence, outcome);
        },
        Qt::QueuedConnection);
}

// False, with one error report, when the report cannot wait that long.
bool ThreadedDestination::waitOutRateLimit(const Report &report, const ClientReportSink &reports) {
    const qint64 start = ProcessMonotonicMs();
    if (start >= m_notBeforeMs)
        return true;
    const QString place = TwitterReport::ErrorPrefix + LogPlace::PostingPrefix + m_name;
    const qint64 waitMs = m_notBeforeMs - start;
    if (report.msUntilStale >= 0 && report.msUntilStale < waitMs) {
        reports(place,
                LogMessage::RateLimitedReport.arg(report.label()).arg((waitMs + 999) / 1000));
        return false;
    }
    while (!m_stopping && ProcessMonotonicMs() < m_notBeforeMs)
        QThread::msleep(std::min<qint64>(WaitStepMs, m_notBeforeMs - ProcessMonotonicMs()));
    if (m_stopping) {
        reports(place, LogMessage::EndedBeforePosting.arg(report.label()));
        return false;
    }
    return true;
}
