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

// What a failed call reports: the status line or failure, and in brackets
// the hint when a 1.1 call is refused with code 453 or a post as a duplicate
// ("同じ文面の投稿が最近あるため拒否されました"). For a v2 call also the
// server's own words, and for a 429 the time the limit lifts (from
// x-rate-limit-reset, Unix seconds, against nowSecs).
QString XFailureMessage(const HttpResult &result, bool v2, qint64 nowSecs);
