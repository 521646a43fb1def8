/*
 * Turns the state of the feed's connection into the Japanese text shown for it, counting down the
 * seconds during a wait.
 */
#include "feed/feedstatus.h"

#include "feed/feedsocket.h"

#include <algorithm>

QString FeedStatusText(const FeedStatus &status, qint64 nowMs) {
    switch (status.phase) {
    case FeedStatus::Phase::Connected:
        return QStringLiteral("接続中");
    case FeedStatus::Phase::Connecting:
        return QStringLiteral("接続を試みています");
    case FeedStatus::Phase::WaitingToReconnect: {
        // Adding 999 rounds up: 1200 ms left show 2, 1000 show 1, and an attempt already due shows
        // 1.
        const qint64 seconds = std::max<qint64>(1, (status.reconnectAtMs - nowMs + 999) / 1000);
        return QStringLiteral("再接続待ち %1 秒").arg(seconds);
    }
    case FeedStatus::Phase::Unavailable:
        return FeedUnavailableText.arg(FeedSocketUnavailability());
    case FeedStatus::Phase::Stopped:
        break;
    }
    return QStringLiteral("停止");
}
