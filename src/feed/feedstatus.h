#pragma once

#include <QMetaType>
#include <QString>

// Where the feed's connection stands, for the page that shows it.
struct FeedStatus {
    enum class Phase { Stopped, Connecting, Connected, WaitingToReconnect };

    Phase phase = Phase::Stopped;
    // While waiting: when the next attempt starts, on the feed's steady clock.
    qint64 reconnectAtMs = 0;

    friend bool operator==(const FeedStatus &, const FeedStatus &) = default;
};

// "接続中", "再接続待ち 12 秒", "停止", or "接続を試みています" while a
// connection is being opened. nowMs is on the feed's steady clock; the
// seconds are rounded up, so a wait shows at least 1 until it ends.
QString FeedStatusText(const FeedStatus &status, qint64 nowMs);

Q_DECLARE_METATYPE(FeedStatus)
