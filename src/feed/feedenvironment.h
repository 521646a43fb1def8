#pragma once

#include "common/clock.h"

#include <QTimeZone>
#include <functional>

// How long the feed waits for what; tests make them short.
struct FeedTimings {
    // The first wait before connecting again; it doubles after each failure
    // up to maxRetryMs, each wait shortened by up to a quarter at random.
    int firstRetryMs = 1000;
    int maxRetryMs = 60000;
    // After this long without a message the server is asked (a ping) whether
    // it is still there, and given pongWaitMs to answer.
    int quietMs = 60000;
    int pongWaitMs = 15000;
    // Opening a connection, and reading the history, may take this long.
    int connectTimeoutMs = 20000;
    int historyTimeoutMs = 20000;
};

// What the feed takes from outside, so that tests can vary it.
struct FeedEnvironment {
    static constexpr qint64 DefaultMaxMessageBytes = 2 * 1024 * 1024;
    static constexpr int DefaultHistoryLimit = 20;

    const Clock *clock = &Clock::system();
    // The zone of the record lines' time stamps (the feed speaks Japan time).
    QTimeZone localZone = QTimeZone::systemTimeZone();
    // A number from 0 (included) to 1 (excluded) for the jitter of the
    // waits; a process-wide generator when unset.
    std::function<double()> random;
    // Milliseconds on a steady clock; a process-wide one when unset.
    std::function<qint64()> monotonicMs;
    FeedTimings timings;
    // A larger frame or message ends the connection.
    qint64 maxMessageBytes = DefaultMaxMessageBytes;
    // How many messages the catch-up after a reconnect asks for.
    int historyLimit = DefaultHistoryLimit;
};
