#include "feed/feedsocket.h"

// A build without any WebSocket for the feed (none has it today; kept for a
// platform where neither Qt WebSockets nor QSslSocket is at hand):
// the feed never connects, and its page and log say why.

QString FeedSocketUnavailability() {
    return QStringLiteral("Qt WebSockets なし");
}

FeedSocket *NewFeedSocket(qint64, QObject *) {
    return nullptr;
}
