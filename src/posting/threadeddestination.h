#pragma once

#include "http/exchangebudget.h"
#include "posting/destination.h"
#include "posting/destinationclient.h"

#include <QMutex>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>
#include <deque>
#include <memory>

// A destination whose client runs on a thread of its own: a client's calls
// block until the answer or the time-out, and a stalled server then holds
// back only this destination's reports.
//
// The thread works through its jobs one after the other: warming up, taking
// a new client, posting a report. They are not events of the thread's event
// loop, so none of them can run inside the nested wait of another: a new
// client never replaces the one whose post is under way.
//
// When the service asked to wait (PostOutcome::retryAfterMs, kept at most
// MaxRateLimitWaitMs), the next report waits for that time on this thread;
// one that would be too old by then fails at once instead.
class ThreadedDestination : public Destination {
    Q_OBJECT
public:
    // How long a request on the wire may still take once Zentrel closes,
    // unless stopPosting() said otherwise.
    static constexpr qint64 DefaultCloseGraceMs = 20000;
    // How long making the account ready (a login, a renewal) may take.
    static constexpr qint64 ReadyBudgetMs = 30000;

    ThreadedDestination(QString name, std::unique_ptr<DestinationClient> client,
                        QObject *parent = nullptr);
    ~ThreadedDestination() override;

    QString name() const override { return m_name; }
    bool takes(const Report &report) const override;
    void post(const Report &report) override;
    void stopPosting(qint64 graceMs) override;
    void shutDown() override;

    // Which reports go here: manual posts, and those from Vorlane.
    void setTakes(bool manual, bool automatic);
    // A new client for the posts after the one under way.
    void setClient(std::unique_ptr<DestinationClient> client);

private:
    struct Job {
        enum class Kind { WarmUp, NewClient, Post } kind;
        std::unique_ptr<DestinationClient> client; // NewClient
        Report report;                             // Post
        qint64 deadlineMs = ExchangeBudget::NoDeadline;
    };
    struct ClientReport {
        QString text1, text2;
    };

    void addJob(Job job);
    void giveUp(const Report &report);
    void tell(const QList<ClientReport> &reports, quint64 sequence, const PostOutcome &outcome);
    QString errorPlace() const;

    // On the worker thread.
    void runJobs();
    void runJob(Job &job);
    void warmUpOnWorker();
    void scheduleReadyAgain();
    void postOnWorker(Report report, qint64 deadlineMs);
    PostOutcome postGuarded(const Report &report, const ExchangeBudget &budget,
                            const ClientReportSink &reports);
    bool waitOutRateLimit(const Report &report, const ExchangeBudget &budget,
                          const ClientReportSink &reports);

    const QString m_name;
    bool m_takesManual = false;
    bool m_takesAutomatic = false;
    bool m_shutDown = false;
    StopSwitch m_stop;
    // Warms up again when the client asks to keep its account ready.
    QTimer m_readyAgain;
    QThread m_thread;
    QObject *m_worker; // lives on m_thread; runs the jobs
    QMutex m_mutex;
    QWaitCondition m_idle;
    // Under m_mutex.
    std::deque<Job> m_jobs;
    bool m_running = false; // the worker is working through the jobs
    // Touched only on m_thread while it runs.
    std::unique_ptr<DestinationClient> m_client;
    qint64 m_notBeforeMs = 0; // process monotonic time the service lets us post again
};
