#include "common/logplaces.h"
#include "posting/threadeddestination.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A client that answers from a script and notes what reached it.
class ScriptedClient : public DestinationClient {
public:
    explicit ScriptedClient(QList<PostOutcome> answers, QStringList *posted)
        : m_answers(std::move(answers)), m_posted(posted) {}

    PostOutcome post(const Report &report, const ClientReportSink &reports) override {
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

// Ending Zentrel cuts a wait short: the report fails with a message instead
// of holding the end up for the rest of the wait.
TEST_F(ThreadedDestinationTest, ShuttingDownEndsAWaitWithoutPosting) {
    PostOutcome limited;
    limited.retryAfterMs = 600000;
    auto destination = std::make_unique<ThreadedDestination>(
        QStringLiteral("Scripted"),
        std::make_unique<ScriptedClient>(QList<PostOutcome>{limited}, &posted));
    postAndWait(*destination, report(1, QStringLiteral("first"), 60000));
    destination->post(report(2, QStringLiteral("typed"), -1));
    destination->shutDown();
    EXPECT_EQ(posted, QStringList{QStringLiteral("first")});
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

} // namespace
