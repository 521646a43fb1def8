/*
 * Runs a feed message, live or from the history, through one chain of checks and says what became
 * of it. Both entrances hand take() a reader to call, so a message that cannot be read is caught
 * in one place and counted as bad instead of throwing at the caller. The record of seen keys
 * outlives a connection, while the count of bad messages starts again with startConnection().
 */
#include "feed/feedintake.h"

#include "common/logfile.h"
#include "common/logplaces.h"
#include "feed/feedjson.h"
#include "feed/p2pmessage.h"

FeedIntake::FeedIntake(const Clock &clock, QTimeZone localZone)
    : m_clock(clock), m_localZone(std::move(localZone)) {}

FeedIntake::Taken FeedIntake::takeText(const QString &text) {
    return take([&] { return ReadP2PText(text, m_localZone); }, true);
}

FeedIntake::Taken FeedIntake::takeFromHistory(const QJsonValue &message) {
    return take(
        [&] {
            if (!message.isObject())
                throw FeedMessageError(QStringLiteral("a history entry is not a JSON object"));
            return ReadP2PMessage(message.toObject(), m_localZone);
        },
        false);
}

void FeedIntake::refuse(const QString &reason) {
    ++m_badLines;
    // Messages 1 to 5 are logged one by one, the 6th writes the closing notice, and from the 7th
    // on nothing is written.
    if (m_badLines <= MaxBadLinesPerConnection)
        WriteErrorLogQuietly(FeedPlace::Message, FeedMessage::BadMessage.arg(reason));
    else if (m_badLines == MaxBadLinesPerConnection + 1)
        WriteErrorLogQuietly(FeedPlace::Message, FeedMessage::TooManyBadMessages);
}

FeedIntake::Taken FeedIntake::take(const std::function<FeedReport()> &read, bool logStale) {
    FeedReport report;
    try {
        report = read();
    } catch (const std::exception &e) {
        refuse(ExceptionMessage(e));
        return {Outcome::Bad, {}};
    }
    if (report.kind == FeedReport::Kind::Ignored)
        return {Outcome::Ignored, {}};
    // Asked before the test and age checks, so a repeated test or stale report ends here without a
    // second log line.
    if (!m_seen.firstTime(report.keys))
        return {Outcome::Repeat, {}};
    if (report.kind == FeedReport::Kind::Test) {
        WriteInfoLogOrWarn(FeedPlace::Message, FeedMessage::TestMessage.arg(report.label));
        return {Outcome::Test, {}};
    }
    const qint64 age = ageSeconds(report);
    // With a limit of 60, a report 60 seconds old still passes and one of 61 is stale; a reception
    // time ahead of our clock gives a negative age and passes.
    if (age > m_staleAfterSeconds) {
        if (logStale)
            WriteInfoLogOrWarn(FeedPlace::Message,
                               FeedMessage::StaleMessage.arg(report.label).arg(age));
        return {Outcome::Stale, {}};
    }
    return {Outcome::Pass, report.line};
}

qint64 FeedIntake::ageSeconds(const FeedReport &report) const {
    return report.received.secsTo(m_clock.now());
}
