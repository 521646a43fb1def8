#pragma once

#include "http/httpexchange.h"

#include <QByteArray>
#include <QString>

// Reading the JSON answers of Twitter 1.1 and X API v2.

// The id of the created post: 1.1's "id_str" or v2's "data.id"; empty when
// the answer has neither.
QString PostIdFromAnswer(const QString &answer);

// v2's "data.id" (an uploaded picture); empty when missing.
QString V2DataId(const QByteArray &answer);

// "name (@username)" from v2's users/me; empty when the answer lacks them.
QString V2UserLine(const QByteArray &answer);

// The error text in an error answer: v2's "detail", else "errors[0].message";
// empty when the body has neither.
QString ErrorDetail(const QByteArray &answer);

// Whether a 1.1 answer refuses the call with code 453 (the application may
// use X API v2 only).
bool IsV11Refused(const QByteArray &answer);

// Whether a failed post was refused because it answers another post: 1.1
// codes 385 (the post answered is gone or hidden) and 433 (its author
// limits who may answer), or a 400 or 403 whose words speak of the reply
// (X refuses replies for some access levels).
bool IsReplyRefused(const HttpResult &result);

// Whether X refused a post because its text equals a recent one: 1.1 code
// 187, or v2's 403 whose detail speaks of duplicate content. Sending it
// again cannot help.
bool IsDuplicateRefused(const HttpResult &result);

// One of X's 24-hour post counts, as an answer's headers give it
// (x-user-limit-24hour-* or x-app-limit-24hour-*). -1 or 0: not given.
struct XDailyCount {
    int limit = -1;
    int remaining = -1;
    qint64 reset = 0; // Unix seconds

    bool known() const { return remaining >= 0; }
    friend bool operator==(const XDailyCount &, const XDailyCount &) = default;
};

// The user's and the application's 24-hour post counts.
struct XDailyLimits {
    XDailyCount user;
    XDailyCount app;

    bool known() const { return user.known() || app.known(); }
    // The count that allows fewer posts (the known one when only one is);
    // unknown when neither is given.
    XDailyCount tighter() const;
    friend bool operator==(const XDailyLimits &, const XDailyLimits &) = default;
};

// The 24-hour counts an answer's headers carry. A header that is missing,
// negative or not a number leaves its field unknown.
XDailyLimits XDailyLimitsFromAnswer(const HttpResult &result);

// What a failed call reports: the status line or failure, and in brackets
// the hint when a 1.1 call is refused with code 453 or a post as a duplicate
// ("同じ文面の投稿が最近あるため拒否されました"). For a v2 call also the
// server's own words, and for a 429 which limit was hit (the user's 24
// hours, the application's 24 hours, else the 15-minute window) and the
// local time it lifts (its reset header, Unix seconds, against nowSecs).
QString XFailureMessage(const HttpResult &result, bool v2, qint64 nowSecs);
