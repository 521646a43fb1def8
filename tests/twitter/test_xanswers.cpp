// Reading the JSON answers of Twitter 1.1 and X API v2.
#include "twitter/xanswers.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Each answer goes through both readers, so a post row also proves that no account line comes out
// of it. The 1.1 id is taken from id_str: the first row's number 5 is passed over, and {"id":42}
// alone gives an empty id. An account answer still yields data.id, here "7", while its line needs
// the user name as well as the name.
TEST(XAnswers, IdsAndAccountLinesFromEitherApi) {
    const struct {
        const char *answer;
        const char *postId;
        const char *userLine;
    } cases[] = {
        {R"({"id":5,"id_str":"1500000000000000005","text":"t"})", "1500000000000000005", ""},
        {R"({"data":{"id":"1700000000000000001","text":"t"}})", "1700000000000000001", ""},
        {R"({"id":42})", "", ""},
        {R"({"data":{"id":"7","name":"Quake Bot","username":"quakebot"}})", "7",
         "Quake Bot (@quakebot)"},
        {R"({"data":{"name":"no user name"}})", "", ""},
        {"not json", "", ""},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(PostIdFromAnswer(QString::fromUtf8(c.answer)), QString::fromUtf8(c.postId));
        EXPECT_EQ(V2UserLine(QByteArray(c.answer)), QString::fromUtf8(c.userLine));
    }
    // The id next to it decides, not the media_key: "99" and not "3_99".
    EXPECT_EQ(V2DataId(R"({"data":{"id":"99","media_key":"3_99"}})"), QStringLiteral("99"));
}

// Builds one failed answer per kind and compares the whole text shown for it. The v2 flag matters
// as much as the body: the same result can give a long note under v2 and the bare status line
// under 1.1.
TEST(XAnswers, FailureMessagesAddTheServersWords) {
    HttpResult problem;
    problem.status = 403;
    problem.error = QStringLiteral("HTTP/1.1 403 Forbidden");
    problem.body = R"({"title":"Forbidden","type":"about:blank","status":403,"detail":"Nope."})";

    // The copies keep status 403 and its status line, so a difference in the expected text can
    // only come from the body.
    HttpResult errors = problem;
    errors.body = R"({"errors":[{"code":187,"message":"Status is a duplicate."}]})";

    HttpResult refused = problem;
    refused.body = R"({"errors":[{"code":453,"message":"You currently have access to..."}]})";

    // There is no error code here; the words "duplicate content" in the detail are all that sets
    // this refusal apart from the plain 403 above.
    HttpResult duplicate = problem;
    duplicate.body = R"({"title":"Forbidden","status":403,"detail":"You are not allowed to )"
                     R"(create a Tweet with duplicate content."})";

    // A body that is not JSON adds nothing, and the status line stands alone.
    HttpResult plain = problem;
    plain.body = "<html>busy</html>";

    // The clock is a fixed value handed to XFailureMessage, so the countdown is exact: a reset at
    // now + 300 must read as 300 seconds left.
    const qint64 now = 1'800'000'000;
    HttpResult limited;
    limited.status = 429;
    limited.error = QStringLiteral("HTTP/1.1 429 Too Many Requests");
    limited.body = R"({"title":"Too Many Requests","detail":"Too Many Requests"})";
    limited.headers = {{"x-rate-limit-reset", QByteArray::number(now + 300)}};
    // The time of day depends on the time zone of the machine, so the expected text is formatted
    // at run time and not written as a literal.
    const QString at =
        QDateTime::fromSecsSinceEpoch(now + 300).toString(QStringLiteral("HH:mm:ss"));

    // Both daily counts are spent here and the 15-minute reset is still among the copied headers.
    // The message must name the user's limit with its 7200 seconds, not the app's limit and not
    // the 300 seconds.
    HttpResult userSpent = limited;
    userSpent.headers << QPair<QByteArray, QByteArray>{"x-user-limit-24hour-remaining", "0"}
                      << QPair<QByteArray, QByteArray>{"x-user-limit-24hour-reset",
                                                       QByteArray::number(now + 7200)}
                      << QPair<QByteArray, QByteArray>{"x-app-limit-24hour-remaining", "0"};
    // The user has 4 left and the app 0, so the app's limit is named with its own reset, 60
    // seconds away, although the 15-minute reset lies later.
    HttpResult appSpent = limited;
    appSpent.headers << QPair<QByteArray, QByteArray>{"x-user-limit-24hour-remaining", "4"}
                     << QPair<QByteArray, QByteArray>{"x-app-limit-24hour-remaining", "0"}
                     << QPair<QByteArray, QByteArray>{"x-app-limit-24hour-reset",
                                                      QByteArray::number(now + 60)};
    const auto localTime = [now](qint64 after) {
        return QDateTime::fromSecsSinceEpoch(now + after).toString(QStringLiteral("HH:mm:ss"));
    };

    // With neither a status nor a body the error text is passed on unchanged.
    HttpResult noAnswer;
    noAnswer.error = QStringLiteral("Read timed out.");

    const QString hint =
        QStringLiteral("HTTP/1.1 403 Forbidden (code 453: このアプリは X API v2 "
                       "だけを使えます。アプリ認証ページで X API v2 を選んでください)");
    // The rows refer to the results above without copying them, so those locals have to outlive
    // the table. In the v2 rows a note and the server's own words share one pair of brackets,
    // joined by "; ".
    const struct {
        const HttpResult &result;
        bool v2;
        QString expected;
    } cases[] = {
        {problem, true, QStringLiteral("HTTP/1.1 403 Forbidden (Nope.)")},
        {errors, true,
         QStringLiteral("HTTP/1.1 403 Forbidden (同じ文面の投稿が最近あるため拒否されました; "
                        "Status is a duplicate.)")},
        {duplicate, true,
         QStringLiteral("HTTP/1.1 403 Forbidden (同じ文面の投稿が最近あるため拒否されました; You "
                        "are not allowed to create a Tweet with duplicate content.)")},
        {plain, true, QStringLiteral("HTTP/1.1 403 Forbidden")},
        {limited, true,
         QStringLiteral("HTTP/1.1 429 Too Many Requests (15分間の上限, 制限解除 %1, あと300秒; "
                        "Too Many Requests)")
             .arg(at)},
        {userSpent, true,
         QStringLiteral("HTTP/1.1 429 Too Many Requests (ユーザーの24時間上限, 制限解除 %1, "
                        "あと7200秒; Too Many Requests)")
             .arg(localTime(7200))},
        {appSpent, true,
         QStringLiteral("HTTP/1.1 429 Too Many Requests (アプリの24時間上限, 制限解除 %1, "
                        "あと60秒; Too Many Requests)")
             .arg(localTime(60))},
        {noAnswer, true, QStringLiteral("Read timed out.")},
        // 1.1 keeps its status lines; only code 453 and a duplicate add a note.
        {refused, false, hint},
        {errors, false,
         QStringLiteral("HTTP/1.1 403 Forbidden (同じ文面の投稿が最近あるため拒否されました)")},
        {problem, false, QStringLiteral("HTTP/1.1 403 Forbidden")},
        {limited, false, QStringLiteral("HTTP/1.1 429 Too Many Requests")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(XFailureMessage(c.result, c.v2, now), c.expected);
}

// The counts come from the headers alone. Header names match in any letter case, as the
// X-App-Limit row shows. A missing limit is -1 and a missing reset is 0, while a remaining count
// of 0 is a real value that means spent.
TEST(XAnswers, DailyCountsFromTheHeaders) {
    // A number has to be whole to count: "12abc" is not read as 12. Blanks around it are allowed,
    // so " 5 " gives 5, and 99999999999 is cut to the largest int instead of wrapping round.
    const struct {
        HeaderList headers;
        XDailyCount user;
        XDailyCount app;
    } cases[] = {
        {{{"x-user-limit-24hour-limit", "17"},
          {"x-user-limit-24hour-remaining", "12"},
          {"x-user-limit-24hour-reset", "1800000000"},
          {"X-App-Limit-24hour-Limit", "1500"},
          {"x-app-limit-24hour-remaining", "1490"},
          {"x-app-limit-24hour-reset", "1800003600"}},
         {17, 12, 1'800'000'000},
         {1500, 1490, 1'800'003'600}},
        // Only the user's counts, and only some of them.
        {{{"x-user-limit-24hour-remaining", "0"}}, {-1, 0, 0}, {}},
        // Garbage, negative and empty values are unknown.
        {{{"x-user-limit-24hour-limit", "many"},
          {"x-user-limit-24hour-remaining", "-3"},
          {"x-user-limit-24hour-reset", ""},
          {"x-app-limit-24hour-remaining", "12abc"},
          {"x-app-limit-24hour-reset", "-1"}},
         {},
         {}},
        {{{"x-user-limit-24hour-remaining", " 5 "},
          {"x-app-limit-24hour-remaining", "99999999999"}},
         {-1, 5, 0},
         {-1, std::numeric_limits<int>::max(), 0}},
        {{}, {}, {}},
    };
    // Each row starts from a fresh result, so no header is carried over from the row before.
    for (const auto &c : cases) {
        HttpResult result;
        result.headers = c.headers;
        const XDailyLimits daily = XDailyLimitsFromAnswer(result);
        EXPECT_EQ(daily.user, c.user);
        EXPECT_EQ(daily.app, c.app);
    }
}

// What is left decides, not the size of the limit: 2 of 17 is tighter than 900 of 1500. Each pair
// of known counts is tried in both orders, so the place of the user's count must not matter. An
// unknown count gives way to a known one, and two unknown counts stay unknown.
TEST(XAnswers, TheTighterDailyCountIsTheOneWithFewerLeft) {
    const XDailyCount none;
    const XDailyCount few{17, 2, 100};
    const XDailyCount many{1500, 900, 200};
    const struct {
        XDailyCount user;
        XDailyCount app;
        XDailyCount tighter;
    } cases[] = {
        {few, many, few}, {many, few, few},   {none, many, many},
        {few, none, few}, {none, none, none},
    };
    // The extra brackets keep the macro from taking the comma inside the braces as the end of its
    // first argument.
    for (const auto &c : cases)
        EXPECT_EQ((XDailyLimits{c.user, c.app}.tighter()), c.tighter);
}

// A refused reply shows itself by its wording, by a 1.1 error code such as 433 or 385, or by a 400
// that names the reply field. Status 403 alone is not enough, since duplicates and code 453 share
// it. The word "reply" is not enough either: the 503 row contains it and is still no refusal.
TEST(XAnswers, ARefusedReplyIsToldFromOtherRefusals) {
    const struct {
        int status;
        const char *body;
        bool refused;
    } cases[] = {
        {403,
         R"({"title":"Forbidden","status":403,"detail":"Reply to this conversation is not )"
         R"(allowed because you have not been mentioned or otherwise engaged by the author )"
         R"(of the post you are replying to."})",
         true},
        {403,
         R"({"errors":[{"code":433,"message":"The original Tweet author restricted who )"
         R"(can reply to this Tweet."}]})",
         true},
        {403,
         R"({"errors":[{"code":385,"message":"You attempted to reply to a Tweet that is )"
         R"(deleted or not visible to you."}]})",
         true},
        {400, R"({"detail":"Invalid reply.in_reply_to_tweet_id"})", true},
        {403, R"({"detail":"You are not allowed to create a Tweet with duplicate content."})",
         false},
        {403, R"({"errors":[{"code":453,"message":"You currently have access to..."}]})", false},
        {503, R"({"detail":"reply later"})", false},
        {403, "not json", false},
    };
    // The trace prints the body, which tells the many 403 rows apart when one fails.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        HttpResult result;
        result.status = c.status;
        result.body = c.body;
        EXPECT_EQ(IsReplyRefused(result), c.refused);
    }
}

} // namespace
