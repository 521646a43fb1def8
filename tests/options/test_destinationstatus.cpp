// The texts the 投稿先 page shows of each destination.
#include "options/destinationstatus.h"

#include <gtest/gtest.h>

namespace {

// Runs each status through both ConnectionText and LastPostText. The columns are independent: a
// destination that is switched off still shows how its last post ended.
TEST(DestinationStatusTest, TheStateAndLastPostColumns) {
    // The expected texts hold only the time of day, and the second 3 must come out padded, as
    // 12:00:03.
    const QDateTime at(QDate(2024, 1, 1), QTime(12, 0, 3));
    struct Case {
        DestinationStatus status;
        const char *connection;
        const char *lastPost;
    };
    // Statuses are filled by position, and members left off the end are value-initialized. The
    // rows also fix which text wins: the off mark replaces the bad-server note, and an unconnected
    // destination shows neither the off mark nor the remaining count.
    const Case cases[] = {
        {{false, {}, true, {}, false, {}}, "未連携", "-"},
        {{true, QStringLiteral("@zentrel"), true, at, true, {}},
         "連携済み: @zentrel",
         "12:00:03 OK"},
        {{true, QStringLiteral("@zentrel"), false, at, false, QStringLiteral("HTTP 503")},
         "連携済み: @zentrel (オフ)",
         "12:00:03 失敗: HTTP 503"},
        {{true, {}, true, {}, false, {}}, "連携済み", "-"},
        {{true, QStringLiteral("@zentrel"), true, {}, false, {}, true},
         "連携済み: @zentrel (サーバの指定が不正なため投稿できません)",
         "-"},
        {{true, QStringLiteral("@zentrel"), false, {}, false, {}, true},
         "連携済み: @zentrel (オフ)",
         "-"},
        {{true,
          QStringLiteral("@zentrel"),
          true,
          at,
          true,
          {},
          false,
          QStringLiteral("残り 12/17 (リセット 09:00)")},
         "連携済み: @zentrel 残り 12/17 (リセット 09:00)",
         "12:00:03 OK"},
        {{false, {}, false, {}, false, {}, false, QStringLiteral("残り 12/17 (リセット 09:00)")},
         "未連携",
         "-"},
    };
    for (const Case &c : cases) {
        // Two of the connection texts occur in two rows each, so the trace alone may not tell
        // which row failed.
        SCOPED_TRACE(c.connection);
        EXPECT_EQ(ConnectionText(c.status), QString::fromUtf8(c.connection));
        EXPECT_EQ(LastPostText(c.status), QString::fromUtf8(c.lastPost));
    }
}

TEST(DestinationStatusTest, WhatThePageSaysAfterConnectingOrUndoing) {
    const QString mastodon = QStringLiteral("Mastodon");
    struct Case {
        AuthStep step;
        const char *said;
    };
    // An empty account drops the と part as well, and on failure the third member follows as the
    // reason.
    const Case cases[] = {
        {{true, QStringLiteral("@zentrel"), {}}, "Mastodon: @zentrel と連携しました"},
        {{true, {}, {}}, "Mastodon: 連携しました"},
        {{false, {}, QStringLiteral("連携を中止しました")},
         "Mastodon: 連携できませんでした: 連携を中止しました"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.said);
        EXPECT_EQ(ConnectResultText(mastodon, c.step), QString::fromUtf8(c.said));
    }
    EXPECT_EQ(DisconnectedText(mastodon), QStringLiteral("Mastodon: 連携を解除しました"));
}

} // namespace
