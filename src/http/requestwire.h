#pragma once

#include "http/httpexchange.h"

#include <QByteArray>

// The request as it goes on the wire, head and body in one piece, so that
// it leaves in one write: the request line, Host, the request's headers in
// their order, then Content-Length for a POST or a request with a body.
QByteArray RequestBytes(const HttpRequest &request);
