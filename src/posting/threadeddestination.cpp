#include "posting/threadeddestination.h"

#include "common/error.h"
#include "common/logplaces.h"
#include "common/monotonic.h"
#include "posting/ratelimitwait.h"

#include <QList>
#include <algorithm>

ThreadedDestination::ThreadedDestination(QString name, std::unique_ptr<DestinationClient> client,
                                         QObject *parent)
    : Destination(parent), m_name(std::move(name)), m_worker(new QObject),
      m_client(std::move(client)) {
    m_thread.setObjectName(LogPlace::PostingPrefix + m_name);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
    m_readyAgain.setSingleShot(true);
    connect(&m_readyAgain, &QTimer::timeout, this, [this] {
        if (!m_stop.stopped())
            addJob({Job::Kind::WarmUp, nullptr, {}});
    });
    // Starts what the first post would wait for now, off the main thread.
    addJob({Job::Kind::WarmUp, nullptr, {}});
}

ThreadedDestination::~ThreadedDestination() {
    shutDown();
}

bool ThreadedDestination::takes(const Report &report) const {
    if (m_stop.stopped())
        return false;
    return report.kind == ReportKind::Manual ? m_takesManual : m_takesAutomatic;
}

void ThreadedDestination::setTakes(bool manual, bool automatic) {
    m_takesManual = manual;
    m_takesAutomatic = automatic;
}

void ThreadedDestination::setClient(std::unique_ptr<DestinationClient> client) {
    if (m_shutDown)
        return;
    addJob({Job::Kind::NewClient, std::move(client), {}});
}

void ThreadedDestination::post(const Report &report) {
    if (m_stop.stopped()) {
        giveUp(report);
        return;
    }
    // The report's age limit runs from the moment it is handed over, through
    // a wait for the service's rate limit and every step of the post.
    Job job{Job::Kind::Post, nullptr, report};
    if (report.msUntilStale >= 0)
        job.deadlineMs = ProcessMonotonicMs() + report.msUntilStale;
    addJob(std::move(job));
}

void ThreadedDestination::stopPosting(qint64 graceMs) {
    m_stop.stop(graceMs);
    m_readyAgain.stop();
    QList<Report> notBegun;
    {
        const QMutexLocker lock(&m_mutex);
        const auto isPost = [](const Job &job) { return job.kind == Job::Kind::Post; };
        for (const Job &job : m_jobs) {
            if (isPost(job))
                notBegun << job.report;
        }
        m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(), isPost), m_jobs.end());
    }
    for (const Report &report : notBegun)
        giveUp(report);
}

void ThreadedDestination::shutDown() {
    if (m_shutDown)
        return;
    m_shutDown = true;
    stopPosting(DefaultCloseGraceMs);
    {
        // Quitting while a job runs would end its nested wait at once and
        // report a post that may have gone out as lost.
        QMutexLocker lock(&m_mutex);
        while (m_running || !m_jobs.empty())
            m_idle.wait(&m_mutex);
    }
    // The client's kept connections live on the worker thread and end there.
    QMetaObject::invokeMethod(
        m_worker, [this] { m_client.reset(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void ThreadedDestination::addJob(Job job) {
    {
        const QMutexLocker lock(&m_mutex);
        m_jobs.push_back(std::move(job));
    }
    QMetaObject::invokeMethod(
        m_worker, [this] { runJobs(); }, Qt::QueuedConnection);
}

void ThreadedDestination::giveUp(const Report &report) {
    PostOutcome outcome;
    outcome.message = LogMessage::EndedBeforePosting.arg(report.label());
    tell({{errorPlace(), outcome.message}}, report.sequence, outcome);
}

// The reports reach the main thread, then the outcome; never from inside post().
void ThreadedDestination::tell(const QList<ClientReport> &reports, quint64 sequence,
                               const PostOutcome &outcome) {
    QMetaObject::invokeMethod(
        this,
        [this, reports, sequence, outcome] {
            for (const ClientReport &r : reports)
                emit clientReport(r.text1, r.text2);
            emit finished(sequence, outcome);
        },
        Qt::QueuedConnection);
}

QString ThreadedDestination::errorPlace() const {
    return TwitterReport::ErrorPrefix + LogPlace::PostingPrefix + m_name;
}

// ---- On the worker thread -------------------------------------------------------

void ThreadedDestination::runJobs() {
    QMutexLocker lock(&m_mutex);
    // Called again from the nested wait of a job under way: that job's loop
    // below takes the new jobs once it is done.
    if (m_running)
        return;
    m_running = true;
    while (!m_jobs.empty()) {
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        runJob(job);
        lock.relock();
    }
    m_running = false;
    m_idle.wakeAll();
}

void ThreadedDestination::runJob(Job &job) {
    if (job.kind == Job::Kind::Post)
        postOnWorker(job.report, job.deadlineMs);
    else {
        // The client replaced ends here, between two posts.
        if (job.kind == Job::Kind::NewClient) {
            std::swap(m_client, job.client);
            job.client.reset();
        }
        warmUpOnWorker();
    }
    scheduleReadyAgain();
}

void ThreadedDestination::warmUpOnWorker() {
    if (m_stop.stopped() || !m_client)
        return;
    try {
        m_client->warmUp();
        m_client->readyAccount(ExchangeBudget::within(ReadyBudgetMs, &m_stop));
    } catch (...) {
        // The first post meets the failure again and reports it.
    }
}

// A single timer, started anew after every job: no wake-up while idle unless
// the client asked for one.
void ThreadedDestination::scheduleReadyAgain() {
    const qint64 inMs = m_client && !m_stop.stopped() ? m_client->msUntilReadyAgain() : -1;
    QMetaObject::invokeMethod(
        this,
        [this, inMs] {
            if (inMs < 0 || m_stop.stopped())
                m_readyAgain.stop();
            else
                m_readyAgain.start(TimerIntervalMs(inMs));
        },
        Qt::QueuedConnection);
}

void ThreadedDestination::postOnWorker(Report report, qint64 deadlineMs) {
    QList<ClientReport> reports;
    const ClientReportSink collect = [&reports](const QString &text1, const QString &text2) {
        reports.append({text1, text2});
    };
    const ExchangeBudget budget{deadlineMs, &m_stop};
    PostOutcome outcome;
    if (m_stop.stopped()) {
        outcome.message = LogMessage::EndedBeforePosting.arg(report.label());
        collect(errorPlace(), outcome.message);
    } else if (waitOutRateLimit(report, budget, collect)) {
        if (report.msUntilStale >= 0)
            report.msUntilStale = std::max<qint64>(0, deadlineMs - ProcessMonotonicMs());
        outcome = postGuarded(report, budget, collect);
        if (outcome.retryAfterMs > 0)
            m_notBeforeMs =
                ProcessMonotonicMs() + std::min(outcome.retryAfterMs, MaxRateLimitWaitMs(report));
    } else {
        outcome.message = reports.last().text2;
    }
    tell(reports, report.sequence, outcome);
}

// Whatever the client lets escape fails this report alone.
PostOutcome ThreadedDestination::postGuarded(const Report &report, const ExchangeBudget &budget,
                                             const ClientReportSink &reports) {
    QString why = LogMessage::UnknownFailure;
    try {
        if (m_client)
            return m_client->post(report, budget, reports);
    } catch (const std::exception &e) {
        why = ExceptionMessage(e);
    } catch (...) {
    }
    PostOutcome failed;
    failed.message = LogMessage::PostBroke.arg(report.label(), why);
    reports(errorPlace(), failed.message);
    return failed;
}

// False, with one error report, when the report cannot wait that long or
// Zentrel closes meanwhile.
bool ThreadedDestination::waitOutRateLimit(const Report &report, const ExchangeBudget &budget,
                                           const ClientReportSink &reports) {
    const qint64 now = ProcessMonotonicMs();
    if (now >= m_notBeforeMs)
        return true;
    const qint64 waitMs = m_notBeforeMs - now;
    if (budget.deadlineMs != ExchangeBudget::NoDeadline && budget.deadlineMs - now < waitMs) {
        reports(errorPlace(),
                LogMessage::RateLimitedReport.arg(report.label()).arg((waitMs + 999) / 1000));
        return false;
    }
    if (!budget.sleep(waitMs)) {
        reports(errorPlace(), LogMessage::EndedBeforePosting.arg(report.label()));
        return false;
    }
    return true;
}
