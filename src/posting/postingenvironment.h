#pragma once

#include "common/clock.h"

#include <QString>
#include <functional>

// What the engine takes from outside, so that tests can vary it.
struct PostingEnvironment {
    static constexpr int DefaultPaceMs = 250;

    const Clock *clock = &Clock::system();
    // The current area code, from the link with Vorlane; 350 when unset.
    std::function<int()> currentAreaCode;
    // The folder whose UpImages holds the pictures; the program folder when empty.
    QString appDir;
    // At most one record is composed and handed on per pace.
    int paceMs = DefaultPaceMs;
    // Milliseconds on a steady clock; a process-wide one when unset.
    std::function<qint64()> monotonicMs;
    // Once Zentrel closes, a request on the wire may take this long at most.
    qint64 closeGraceMs = 20000;
};
