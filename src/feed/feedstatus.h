#pragma once

#include <QMetaType>
#include <QString>

// Where the feed's connection stands, for the page that shows it.
struct FeedStatus {
    // Unavailable: the build has no WebSocket for the feed.
    enum class Phase { Stopped, Connecting, Connected, WaitingToReconnect, Unavailable };

    Phase phase = Phase::Stopped;
    // While waiting: when the next attempt starts, on the feed's steady clock.
    qint64 reconnectAtMs = 0;

    friend bool operator==(const FeedStatus &, const FeedStatus &) = default;
};

// "接続中", "再接続待ち 12 秒", "停止", or "接続を試みています" while a
// connection is being opened, or "このビルドでは利用できません (why)". nowMs is on the feed's
// steady clock; the seconds are rounded up, so a wait shows at least 1 until it ends.
QString FeedStatusText(const FeedStatus &status, qint64 nowMs);

// The state, and the error-log line when the feed is turned on, in a build
// without a WebSocket for it; %1 what the build lacks.
inline const QString FeedUnavailableText = QStringLiteral("このビルドでは利用できません (%1)");

Q_DECLARE_METATYPE(FeedStatus)
