#pragma once

#include "http/authstep.h"

#include <QDateTime>
#include <QString>

// What the 投稿先 page shows of one destination.
struct DestinationStatus {
    bool connected = false;
    QString accountName; // "@name"; may be empty while connected
    bool enabled = false;
    // The last post's result; no time while nothing was posted.
    QDateTime lastPostTime;
    bool lastPostOk = false;
    QString lastPostMessage;
    // The host setting cannot be used: every post there fails.
    bool hostUnusable = false;
    // What the last answer told of the account (X's posts left for the day).
    QString accountNote;
};

// "未連携", "連携済み: @name" or "連携済み (オフ)"; a destination that is on
// but cannot post for its host setting says so. The account's note follows
// ("連携済み: @name 残り 12/17 (リセット 09:00)").
QString ConnectionText(const DestinationStatus &status);
// "12:00:03 OK", "12:00:03 失敗: why", or "-" before the first post.
QString LastPostText(const DestinationStatus &status);

// What the page says after 連携: "Mastodon: @name と連携しました" or
// "Mastodon: 連携できませんでした: why".
QString ConnectResultText(const QString &destination, const AuthStep &step);
// What it says after 解除.
QString DisconnectedText(const QString &destination);
