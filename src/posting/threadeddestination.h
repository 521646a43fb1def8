#pragma once

#include "posting/destination.h"
#include "posting/destinationclient.h"

#include <QThread>
#include <atomic>
#include <memory>

// A destination whose client runs on a thread of its own: a client's calls
// block until the answer or the time-out, and a stalled server then holds
// back only this destination's reports.
//
// When the service asked to wait (PostOutcome::retryAfterMs), the next
// report waits for that time on this thread; one that would be too old by
// then fails at once instead.
class ThreadedDestination : public Destination {
    Q_OBJECT
public:
    ThreadedDestination(QString name, std::unique_ptr<DestinationClient> client,
                        QObject *parent = nullptr);
    ~ThreadedDestination() override;

    QString name() const override { return m_name; }
    bool takes(const Report &report) const override;
    void post(const Report &report) override;
    void shutDown() override;

    // Which reports go here: manual posts, and those from Vorlane.
    void setTakes(bool manual, bool automatic);
    // A new client for the posts after the one under way.
    void setClient(std::unique_ptr<DestinationClient> client);

private:
    void postOnWorker(const Report &report);
    bool waitOutRateLimit(const Report &report, const ClientReportSink &reports);

    const QString m_name;
    bool m_takesManual = false;
    bool m_takesAutomatic = false;
    bool m_stopped = false;
    std::atomic_bool m_stopping = false;
    QThread m_thread;
    QObject *m_worker; // lives on m_thread
    // Touched only on m_thread.
    std::unique_ptr<DestinationClient> m_client;
    qint64 m_notBeforeMs = 0; // process monotonic time the service lets us post again
};
