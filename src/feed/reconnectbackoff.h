#pragma once

#include <functional>

// The waits between attempts to connect: the first, then twice as long after
// each failure up to the longest; each shortened by up to a quarter at
// random, so that many clients cut off at once do not return at once.
class ReconnectBackoff {
public:
    // random gives a number from 0 (included) to 1 (excluded).
    ReconnectBackoff(std::function<double()> random, int firstMs, int longestMs);

    // The wait before the next attempt; the one after it is longer.
    int nextWaitMs();
    // The connection works again: the next wait is the first one.
    void reset() { m_failures = 0; }

private:
    std::function<double()> m_random;
    int m_firstMs;
    int m_longestMs;
    int m_failures = 0;
};
