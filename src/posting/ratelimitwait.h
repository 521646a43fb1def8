#pragma once

#include "posting/report.h"

#include <QString>

// A service that answers 429 may ask for any wait; Zentrel keeps at most
// the report's age limit (a report from Vorlane is too old after it anyway)
// or, after a manual post, a few minutes.
constexpr qint64 ManualRateLimitWaitMs = 5 * 60 * 1000;

// The longest wait kept after this report met a 429.
qint64 MaxRateLimitWaitMs(const Report &report);

struct RateLimitWait {
    qint64 ms = 0; // the wait kept: the one asked for, at most the maximum
    QString note;  // for the failure's line when it was shortened; else empty
};

// The wait kept after a 429 that asked for askedMs.
RateLimitWait RateLimitWaitFor(qint64 askedMs, const Report &report);
