#include "feed/feedsocket.h"

// A build without Qt WebSockets (Qt for Windows has no such module yet):
// the feed never connects, and its page and log say why.

QString FeedSocketUnavailability() {
    return QStringLiteral("Qt WebSockets なし");
}

FeedSocket *NewFeedSocket(qint64, QObject *) {
    return nullptr;
}
