/*
 * Derives each wait from the number of failures since the last reset.
 */
#include "feed/reconnectbackoff.h"

#include <algorithm>

ReconnectBackoff::ReconnectBackoff(std::function<double()> random, int firstMs, int longestMs)
    : m_random(std::move(random)), m_firstMs(firstMs), m_longestMs(longestMs) {}

int ReconnectBackoff::nextWaitMs() {
    double wait = m_firstMs;
    for (int i = 0; i < m_failures && wait < m_longestMs; ++i)
        wait *= 2;
    // With 1000 and 30000 ms, the sixth wait doubles to 32000, is cut to 30000, and r = 0.5 makes
    // it 26250.
    wait = std::min<double>(wait, m_longestMs);
    ++m_failures;
    const double r = std::clamp(m_random(), 0.0, 1.0);
    return int(wait * (1.0 - 0.25 * r));
}
