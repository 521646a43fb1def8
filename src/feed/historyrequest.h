#pragma once

#include "http/httpexchange.h"

#include <QJsonArray>
#include <QUrl>

// The catch-up after a reconnect: the latest warnings and earthquake
// information of the API's history.
QUrl HistoryUrl(const QUrl &base, int limit);

// The history's answer, oldest first. Throws ZentrelError when the exchange
// failed or the answer is not a JSON array.
QJsonArray HistoryMessages(const HttpResult &result);
