#pragma once

#include <QString>

// The log places of the P2P地震情報 feed and its fixed messages.
namespace FeedPlace {
inline const QString Connection = QStringLiteral("P2PQuake.Connection");
inline const QString Message = QStringLiteral("P2PQuake.Message");
inline const QString History = QStringLiteral("P2PQuake.History");
} // namespace FeedPlace

namespace FeedMessage {
// %1 the address.
inline const QString Connected = QStringLiteral("接続しました: %1");
// %1 why, %2 the seconds until the next attempt.
inline const QString Lost = QStringLiteral("接続が切れました (%1)。%2秒後に再接続します");
inline const QString CannotConnect = QStringLiteral(
    "接続できません (%1)。%2秒後に再接続します (つながるまで繰り返し、記録しません)");
// %1 the seconds without a message.
inline const QString Silent = QStringLiteral("%1秒間応答がありません");
inline const QString ConnectTimedOut = QStringLiteral("接続が時間内に完了しません");
// %1 the setting as given.
inline const QString BadHost = QStringLiteral("接続先が正しくありません: %1");
// %1 how many messages the history gave, %2 how many of them are passed on.
inline const QString CaughtUp =
    QStringLiteral("再接続後に履歴を読みました: %1件のうち新しい報告%2件を送ります");
// %1 why.
inline const QString HistoryFailed = QStringLiteral("履歴を読めません: %1");
// %1 why the message was refused.
inline const QString BadMessage = QStringLiteral("不正なメッセージを無視しました: %1");
inline const QString TooManyBadMessages =
    QStringLiteral("不正なメッセージが続くため、この接続では以降を記録しません");
// %1 the report's label.
inline const QString TestMessage = QStringLiteral("テストのため投稿しません: %1");
// %1 the report's label, %2 its age in seconds.
inline const QString StaleMessage = QStringLiteral("古いため投稿しません: %1 (受信から%2秒)");
// %1 how many messages were dropped.
inline const QString TooManyHeld =
    QStringLiteral("履歴を読む間に届いたメッセージが多すぎるため%1件を捨てました");
} // namespace FeedMessage
