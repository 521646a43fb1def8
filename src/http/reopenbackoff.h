#pragma once

#include <QtGlobal>

// When a kept connection that closed is opened again. One that served a
// while (the server closed it after some idle time, as servers do) is opened
// again at once. A host that keeps failing (a connection refused, a TLS
// handshake that fails, a connection closed soon after it opened, an
// exchange without an answer) is tried again after a wait that doubles from
// FirstWaitMs up to MaxWaitMs, so it is never hammered; an answer resets it.
class ReopenBackOff {
public:
    static constexpr qint64 HealthyLifeMs = 5000;
    static constexpr qint64 FirstWaitMs = 1000;
    static constexpr qint64 MaxWaitMs = 5 * 60 * 1000;

    // The connection closed after lifeMs with TLS done (-1: it never got
    // that far); how long to wait before opening the next one.
    qint64 afterClose(qint64 lifeMs);
    // An exchange on it ended without an answer; the wait before the next one.
    qint64 afterFailure();
    // An answer came: the host works.
    void reset() { m_nextWaitMs = 0; }

private:
    qint64 m_nextWaitMs = 0; // 0 until something failed
};
