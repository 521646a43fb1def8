#pragma once

#include "http/httpexchange.h"

// An HTTPS exchange that keeps its connection to one host open between
// requests. send() blocks in a nested event loop, as SendHttpRequest does.
class KeptExchange {
public:
    virtual ~KeptExchange() = default;

    virtual HttpResult send(const HttpRequest &request) = 0;
    // Whether a connection the server closes while idle is opened again at
    // once, so that the next request finds it ready.
    void setReopen(bool reopen) { m_reopen = reopen; }
    // TCP connections opened so far.
    int connectionsOpened() const { return m_opened; }

protected:
    bool m_reopen = false;
    int m_opened = 0;
};
