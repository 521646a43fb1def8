/*
 * Derives each wait from one stored value: successive failures give 1000, 2000, 4000 and so on to
 * 256000, then 300000 ms.
 */
#include "http/reopenbackoff.h"

#include <algorithm>

qint64 ReopenBackOff::afterClose(qint64 lifeMs) {
    if (lifeMs >= HealthyLifeMs) {
        reset();
        return 0;
    }
    return afterFailure();
}

qint64 ReopenBackOff::afterFailure() {
    const qint64 wait = std::max(m_nextWaitMs, FirstWaitMs);
    m_nextWaitMs = std::min(wait * 2, MaxWaitMs);
    return wait;
}
