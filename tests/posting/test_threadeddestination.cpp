#include "common/logplaces.h"
#include "posting/ratelimitwait.h"
#include "posting/threadeddestination.h"

#include <QEventLoop>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

// Readable failure messages.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A client that answers from a script and notes what reached it.
class ScriptedClient : public DestinationClient {
public:
    explicit ScriptedClient(QList<PostOutcome> answers, QStringList *posted)
        : m_answers(std::move(answers)), m_posted(posted) {}

    PostOutcome post(const Report &report, const ExchangeBudget &,
                     const ClientReportSink &reports) override {
        m_posted->append(report.text);
        const PostOutcome outcome = m_answers.isEmpty() ? PostOutcome{true} : m_answers.takeFirst();
        reports(outcome.ok ? QStringLiteral("Info: Scripted") : QStringLiteral("Error: Scripted"),
                outcome.ok ? QStringLiteral("OK") : outcome.message);
        return outcome;
    }

private:
    QList<PostOutcome> m_answers;
    QStringList *m_posted;
};

Report report(quint64 sequence, const QString &text, qint64 msUntilStale) {
    Report r;
    r.sequence = sequence;
    r.kind = msUntilStale < 0 ? ReportKind::Manual : ReportKind::Eew;
    r.text = text;
    r.eventId = QStringLiteral("20261216010000");
    r.reportNumber = QString::number(sequence);
    r.msUntilStale = msUntilStale;
    return r;
}

struct Finished {
    quint64 sequence;
    PostOutcome outcome;
};

class ThreadedDestinationTest : public ::testing::Test {
protected:
    Finished postAndWait(ThreadedDestination &destination, const Report &r) {
        QSignalSpy finished(&destination, &Destination::finished);
        destination.post(r);
        EXPECT_TRUE(finished.wait(10000));
        return {finished.at(0).at(0).value<quint64>(), finished.at(0).at(1).value<PostOutcome>()};
    }
    QStringList posted;
};

// After a 429 the service's wait holds back the next report; one that would
// be too old by the end of the wait fails at once and unsent, with the wait
// in its message; one that can wait goes out once the wait has passed.
TEST_F(ThreadedDestinationTest, TheWaitTheServiceAskedForHoldsTheNextReportWithinItsAge) {
    PostOutcome limited;
    limited.message = QStringLiteral("429 Too Many Requests");
    limited.retryAfterMs = 30000;
    ThreadedDestination destination(
        QStringLiteral("Scripted"),
        std::make_unique<ScriptedClient>(QList<PostOutcome>{limited}, &posted));
    QSignalSpy reports(&destination, &Destination::clientReport);

    EXPECT_FALSE(postAndWait(destination, report(1, QStringLiteral("first"), 60000)).outcome.ok);
    const Finished second = postAndWait(destination, report(2, QStringLiteral("second"), 20000));
    EXPECT_EQ(second.sequence, 2u);
    EXPECT_FALSE(second.outcome.ok);
    EXPECT_EQ(posted, QStringList{QStringLiteral("first")});
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports.at(1).at(0).toString(), QStringLiteral("Error: Posting.Scripted"));
    EXPECT_EQ(
        reports.at(1).at(1).toString(),
        LogMessage::RateLimitedReport.arg(QStringLiteral("EEW 20261216010000 第2報")).arg(30));
}

TEST_F(ThreadedDestinationTest, AReportThatCanWaitGoesOutOnceTheWaitHasPassed) {
    PostOutcome limited;
    limited.retryAfterMs = 300;
    ThreadedDestination destination(
        QStringLiteral("Scripted"),
        std::make_unique<ScriptedClient>(QList<PostOutcome>{limited}, &posted));
    postAndWait(destination, report(1, QStringLiteral("first"), 60000));
    EXPECT_TRUE(postAndWait(destination, report(2, QStringLiteral("typed"), -1)).outcome.ok);
    EXPECT_EQ(posted, (QStringList{QStringLiteral("first"), QStringLiteral("typed")}));
}

// Closing cuts a wait for the rate limit short and gives up the reports not
// yet begun, one line each, instead of holding the end up for the wait.
TEST_F(ThreadedDestinationTest, StoppingEndsTheWaitAndGivesUpWhatWaitsWithALineEach) {
    PostOutcome limited;
    limited.retryAfterMs = 600000;
    ThreadedDestination destination(
        QStringLiteral("Scripted"),
        std::make_unique<ScriptedClient>(QList<PostOutcome>{limited}, &posted));
    postAndWait(destination, report(1, QStringLiteral("first"), 60000));
    QSignalSpy finished(&destination, &Destination::finished);
    QSignalSpy reports(&destination, &Destination::clientReport);
    destination.post(report(2, QStringLiteral("typed"), -1));  // waits out the limit
    destination.post(report(3, QStringLiteral("second"), -1)); // waits its turn
    QTest::qWait(300);

    destination.stopPosting(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 2; }, 5000));

    EXPECT_EQ(posted, QStringList{QStringLiteral("first")});
    QStringList lines;
    for (const QList<QVariant> &r : reports)
        lines << r.at(0).toString() + QLatin1Char(':') + r.at(1).toString();
    lines.sort();
    EXPECT_EQ(lines,
              (QStringList{
                  QStringLiteral("Error: Posting.Scripted:終了したため送信しません: 手動投稿"),
                  QStringLiteral("Error: Posting.Scripted:終了したため送信しません: 手動投稿"),
              }));
    for (const QList<QVariant> &f : finished)
        EXPECT_FALSE(f.at(1).value<PostOutcome>().ok);
    EXPECT_FALSE(destination.takes(report(4, QStringLiteral("late"), -1)));
    destination.shutDown();
}

// A server's wait is kept at most as long as a report may wait: after a 429
// that asks for ages the destination posts again once the age limit has
// passed, instead of refusing every later report.
TEST_F(ThreadedDestinationTest, AnAbsurdWaitIsKeptAtMostAsLongAsTheAgeLimit) {
    PostOutcome limited;
    limited.retryAfterMs = qint64(1000000000000) * 1000;
    ThreadedDestination destination(
        QStringLiteral("Scripted"),
        std::make_unique<ScriptedClient>(QList<PostOutcome>{limited}, &posted));
    Report first = report(1, QStringLiteral("first"), 500);
    first.staleAfterMs = 500;
    postAndWait(destination, first);
    Report second = report(2, QStringLiteral("second"), 5000);
    second.staleAfterMs = 5000;
    EXPECT_TRUE(postAndWait(destination, second).outcome.ok);
    EXPECT_EQ(posted, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

// Whatever a client lets escape (std::bad_alloc from a hostile figure)
// fails that report with one line; the destination goes on.
TEST_F(ThreadedDestinationTest, AFailureEscapingTheClientFailsOnlyItsReport) {
    struct ThrowingClient : ScriptedClient {
        using ScriptedClient::ScriptedClient;
        PostOutcome post(const Report &r, const ExchangeBudget &budget,
                         const ClientReportSink &reports) override {
            if (r.sequence == 1)
                throw std::bad_alloc();
            return ScriptedClient::post(r, budget, reports);
        }
    };
    ThreadedDestination destination(QStringLiteral("Scripted"), std::make_unique<ThrowingClient>(
                                                                    QList<PostOutcome>{}, &posted));
    QSignalSpy reports(&destination, &Destination::clientReport);

    const Finished broken = postAndWait(destination, report(1, QStringLiteral("one"), 60000));
    const Finished next = postAndWait(destination, report(2, QStringLiteral("two"), 60000));

    EXPECT_FALSE(broken.outcome.ok);
    EXPECT_EQ(broken.outcome.message,
              QStringLiteral("送信できませんでした: EEW 20261216010000 第1報 (std::bad_alloc)"));
    EXPECT_TRUE(next.outcome.ok);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports.at(0).at(0).toString(), QStringLiteral("Error: Posting.Scripted"));
    EXPECT_EQ(reports.at(0).at(1).toString(), broken.outcome.message);
    EXPECT_EQ(posted, QStringList{QStringLiteral("two")});
}

// A client whose calls wait in a nested event loop, as an HTTPS exchange
// does, and that notes what happens to it, in order.
class WaitingClient : public DestinationClient {
public:
    WaitingClient(QString name, int warmUpMs, int postMs, QStringList *events, QMutex *mutex)
        : m_name(std::move(name)), m_warmUpMs(warmUpMs), m_postMs(postMs), m_events(events),
          m_mutex(mutex) {}
    ~WaitingClient() override { note(QStringLiteral("destroyed")); }

    void warmUp() override {
        note(QStringLiteral("warm-up begins"));
        wait(m_warmUpMs);
        note(QStringLiteral("warm-up ends"));
    }
    PostOutcome post(const Report &report, const ExchangeBudget &,
                     const ClientReportSink &) override {
        note(QStringLiteral("post %1 begins").arg(report.sequence));
        wait(m_postMs);
        note(QStringLiteral("post %1 ends").arg(report.sequence));
        return PostOutcome{true};
    }

private:
    void note(const QString &event) {
        const QMutexLocker lock(m_mutex);
        m_events->append(m_name + QLatin1Char(' ') + event);
    }
    static void wait(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    QString m_name;
    int m_warmUpMs, m_postMs;
    QStringList *m_events;
    QMutex *m_mutex;
};

class NestedWaitTest : public ThreadedDestinationTest {
protected:
    std::unique_ptr<WaitingClient> client(const QString &name, int warmUpMs, int postMs) {
        return std::make_unique<WaitingClient>(name, warmUpMs, postMs, &events, &mutex);
    }
    QStringList eventsNow() {
        const QMutexLocker lock(&mutex);
        return events;
    }
    bool waitForEvent(const QString &event) {
        return QTest::qWaitFor([&] { return eventsNow().contains(event); }, 5000);
    }

    QMutex mutex;
    QStringList events;
};

// A new client (公開範囲 changed, 投稿する unticked) while the post under
// way waits for its server: the client is replaced after that post, never
// inside its wait.
TEST_F(NestedWaitTest, ANewClientWaitsForThePostUnderWay) {
    ThreadedDestination destination(QStringLiteral("Scripted"), client("A", 0, 500));
    QSignalSpy finished(&destination, &Destination::finished);
    destination.post(report(1, QStringLiteral("one"), -1));
    ASSERT_TRUE(waitForEvent(QStringLiteral("A post 1 begins")));
    destination.setClient(client("B", 0, 0));
    destination.setClient(client("C", 0, 0));
    ASSERT_TRUE(finished.wait(5000));
    destination.post(report(2, QStringLiteral("two"), -1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 2; }, 5000));

    EXPECT_EQ(eventsNow(), (QStringList{"A warm-up begins", "A warm-up ends", "A post 1 begins",
                                        "A post 1 ends", "A destroyed", "B warm-up begins",
                                        "B warm-up ends", "B destroyed", "C warm-up begins",
                                        "C warm-up ends", "C post 2 begins", "C post 2 ends"}));
}

// A report handed over while the client still warms up (its first TLS
// handshake, the instance's limits) is posted after the warm-up, not inside it.
TEST_F(NestedWaitTest, APostWaitsForTheWarmUpUnderWay) {
    ThreadedDestination destination(QStringLiteral("Scripted"), client("A", 500, 0));
    QSignalSpy finished(&destination, &Destination::finished);
    ASSERT_TRUE(waitForEvent(QStringLiteral("A warm-up begins")));
    destination.post(report(1, QStringLiteral("one"), -1));
    ASSERT_TRUE(finished.wait(5000));

    EXPECT_EQ(eventsNow(), (QStringList{"A warm-up begins", "A warm-up ends", "A post 1 begins",
                                        "A post 1 ends"}));
}

// A new client takes the posts after the one under way.
TEST_F(ThreadedDestinationTest, ANewClientTakesTheNextPosts) {
    QStringList second;
    ThreadedDestination destination(QStringLiteral("Scripted"), std::make_unique<ScriptedClient>(
                                                                    QList<PostOutcome>{}, &posted));
    destination.setTakes(true, false);
    Report automatic = report(1, QStringLiteral("a"), 60000);
    EXPECT_FALSE(destination.takes(automatic));
    EXPECT_TRUE(destination.takes(report(1, QStringLiteral("m"), -1)));
    postAndWait(destination, report(1, QStringLiteral("one"), -1));
    destination.setClient(std::make_unique<ScriptedClient>(QList<PostOutcome>{}, &second));
    postAndWait(destination, report(2, QStringLiteral("two"), -1));
    EXPECT_EQ(posted, QStringList{QStringLiteral("one")});
    EXPECT_EQ(second, QStringList{QStringLiteral("two")});
}

// A client that asks to have its account made ready again (a session to
// renew) a few times, then no more.
class ReadyingClient : public DestinationClient {
public:
    ReadyingClient(int times, std::atomic<int> *readied) : m_times(times), m_readied(readied) {}

    void readyAccount(const ExchangeBudget &budget) override {
        EXPECT_NE(budget.deadlineMs, ExchangeBudget::NoDeadline);
        EXPECT_NE(budget.stop, nullptr);
        ++*m_readied;
    }
    qint64 msUntilReadyAgain() const override { return *m_readied < m_times ? 50 : -1; }
    PostOutcome post(const Report &, const ExchangeBudget &, const ClientReportSink &) override {
        return PostOutcome{true};
    }

private:
    int m_times;
    std::atomic<int> *m_readied;
};

// The account is made ready at start and again whenever the client asks,
// after a post too; not once it says -1, nor once posting stops.
TEST_F(ThreadedDestinationTest, TheAccountIsMadeReadyAgainWhenTheClientAsks) {
    std::atomic<int> readied{0};
    ThreadedDestination destination(QStringLiteral("Scripted"),
                                    std::make_unique<ReadyingClient>(3, &readied));
    ASSERT_TRUE(QTest::qWaitFor([&] { return readied == 3; }, 5000));
    QTest::qWait(300);
    EXPECT_EQ(readied, 3);

    std::atomic<int> second{0};
    destination.setClient(std::make_unique<ReadyingClient>(1000, &second));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second >= 2; }, 5000));
    destination.stopPosting(0);
    QTest::qWait(100);
    const int atStop = second;
    QTest::qWait(300);
    EXPECT_EQ(second, atStop);
}

// The wait kept after a 429: what the service asked for, at most the age
// limit (a few minutes for a manual post); the line says when it was shortened.
TEST(RateLimitWait, IsWhatTheServiceAskedAtMostTheAgeLimit) {
    constexpr qint64 Absurd = qint64(1000000000000) * 1000;
    struct Case {
        const char *name;
        qint64 askedMs;
        qint64 staleAfterMs; // -1: a manual post
        bool manual;
        qint64 keptMs;
        const char *note;
    };
    for (const Case &c : {
             Case{"within the limit", 10000, 30000, false, 10000, ""},
             Case{"beyond it", Absurd, 30000, false, 30000,
                  " (待機の指示 1000000000000秒は長すぎるため30秒に縮めます)"},
             Case{"no limit known: the default", Absurd, -1, false, 60000,
                  " (待機の指示 1000000000000秒は長すぎるため60秒に縮めます)"},
             Case{"a manual post", Absurd, -1, true, 300000,
                  " (待機の指示 1000000000000秒は長すぎるため300秒に縮めます)"},
             Case{"nothing asked", 0, 30000, false, 0, ""},
         }) {
        Report r = report(1, QStringLiteral("x"), c.manual ? -1 : 1000);
        r.staleAfterMs = c.staleAfterMs;
        const RateLimitWait wait = RateLimitWaitFor(c.askedMs, r);
        EXPECT_EQ(wait.ms, c.keptMs) << c.name;
        EXPECT_EQ(wait.note, QString::fromUtf8(c.note)) << c.name;
    }
}

} // namespace
