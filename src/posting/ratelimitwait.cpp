/*
 * Bounds the pause a service asks for after a 429 by how long the report may wait at all, and
 * words a note when that bound cut the request short.
 */
#include "posting/ratelimitwait.h"

#include "common/logplaces.h"
#include "posting/postingsettings.h"

#include <algorithm>

namespace {

// Rounds up, so 1500 ms reads as 2 s and a wait of 1 ms never reads as 0.
qint64 secondsOf(qint64 ms) {
    return (ms + 999) / 1000;
}

} // namespace

qint64 MaxRateLimitWaitMs(const Report &report) {
    if (report.kind == ReportKind::Manual)
        return ManualRateLimitWaitMs;
    if (report.staleAfterMs >= 0)
        return report.staleAfterMs;
    return qint64(PostingSettings::DefaultStaleAfterSeconds) * 1000;
}

RateLimitWait RateLimitWaitFor(qint64 askedMs, const Report &report) {
    RateLimitWait wait;
    const qint64 most = MaxRateLimitWaitMs(report);
    wait.ms = std::clamp<qint64>(askedMs, 0, most);
    if (askedMs > most)
        wait.note = LogMessage::RateLimitShortened.arg(secondsOf(askedMs)).arg(secondsOf(most));
    return wait;
}
