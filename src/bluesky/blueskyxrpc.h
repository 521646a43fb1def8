#pragma once

#include "http/serviceendpoint.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <optional>

// Calls to a PDS (AT Protocol XRPC, https://<host>/xrpc/<nsid>) and reading
// their answers.

// The parameters of a query, names and values as they are meant (a "%" or
// a "+" in a DID means itself); each is percent-encoded whole when sent.
using XrpcParameters = QList<QPair<QString, QString>>;

// A call of nsid; bearer empty for one without a token.
HttpRequest XrpcRequest(const ServiceEndpoint &endpoint, const QByteArray &method,
                        const QString &nsid, const QString &bearer = {},
                        const XrpcParameters &parameters = {});
// The same with a JSON body.
HttpRequest XrpcJsonRequest(const ServiceEndpoint &endpoint, const QString &nsid,
                            const QString &bearer, const QJsonObject &body);

// Sends the call and writes it to log (may be null; the log masks tokens
// and passwords). With retryWithin it is sent again on no answer or a 5xx
// (see SendIdempotentRequest), only for calls a repeat cannot duplicate.
HttpResult SendXrpc(const HttpRequest &request, const ServiceEndpoint &endpoint, AccessLog *log,
                    std::optional<qint64> retryWithin = std::nullopt);

// The answer's error name ("ExpiredToken", "InvalidRequest"); empty for none.
QString XrpcErrorName(const HttpResult &result);
// The failure in words for the log: the status line, the error name and
// the server's message, or why no answer came.
QString XrpcFailure(const HttpResult &result);
// The access token has run out: refresh the session and call again.
bool IsExpiredToken(const HttpResult &result);
// The record was refused for its picture's size ("blob too big (maximum
// 1000000, got 1500000) at $.record.embed.images[0].image"): the limit the
// server named, or BlueskyOlderPictureBytes when it named none; nothing for
// any other answer.
std::optional<qint64> RefusedPictureLimit(const HttpResult &result);
// The record was refused for its reply (the post replied to), not for the
// rest of it.
bool RefusesReply(const HttpResult &result);
