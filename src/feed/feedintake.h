#pragma once

#include "common/clock.h"
#include "feed/feedreport.h"
#include "feed/seenkeys.h"

#include <QJsonValue>
#include <QString>
#include <QTimeZone>
#include <functional>

// What becomes of the feed's messages: each report once, whatever repeats
// it; none received longer ago than the age limit; no test message posted.
// A test or a stale report costs one info-log line, a bad message one
// error-log line (a few per connection; a server that sends nothing else
// does not fill the log).
class FeedIntake {
public:
    static constexpr int MaxBadLinesPerConnection = 5;

    enum class Outcome { Pass, Repeat, Stale, Test, Ignored, Bad };
    struct Taken {
        Outcome outcome = Outcome::Ignored;
        QString line; // the record line to pass on (Pass)
    };

    FeedIntake(const Clock &clock, QTimeZone localZone);

    void setStaleAfterSeconds(int seconds) { m_staleAfterSeconds = seconds; }
    // A new connection starts a new allowance of bad-message lines.
    void startConnection() { m_badLines = 0; }

    // A frame's text as it came live.
    Taken takeText(const QString &text);
    // A message of the history: a stale one is left out without a line, as
    // most of the history is older than the limit.
    Taken takeFromHistory(const QJsonValue &message);
    // Something that is no message at all (a binary frame): one line.
    void refuse(const QString &reason);

private:
    Taken take(const std::function<FeedReport()> &read, bool logStale);
    qint64 ageSeconds(const FeedReport &report) const;

    const Clock &m_clock;
    QTimeZone m_localZone;
    int m_staleAfterSeconds = 60;
    int m_badLines = 0;
    SeenKeys m_seen;
};
