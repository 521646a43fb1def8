#pragma once

#include "http/serviceendpoint.h"

#include <QJsonObject>
#include <QString>

// Calls of the Misskey API: each a POST to /api/<name> that carries the
// account's token as the parameter `i`. The access log never shows a token,
// neither the one sent nor one an answer holds.

// The permissions Zentrel's token needs: read:account for `i` (the check of
// a token and the account's name), write:notes and write:drive to post.
inline const QString MisskeyPermissions = QStringLiteral("read:account,write:notes,write:drive");

// The permission a call needs; empty for one that needs none.
QString MisskeyPermissionOf(const QString &call);

// A call with JSON parameters; token empty for a call without one.
HttpRequest MisskeyJsonCall(const ServiceEndpoint &endpoint, const QString &name,
                            QJsonObject params, const QString &token);

// drive/files/create with the file's bytes as the part `file` and its
// description, when there is one, as `comment`.
HttpRequest MisskeyUploadCall(const ServiceEndpoint &endpoint, const QString &token,
                              const QString &fileName, const QByteArray &data,
                              const QString &comment = {});

// Sends the call once, logged to the endpoint's access log when it names one.
HttpResult SendMisskeyCall(const ServiceEndpoint &endpoint, const HttpRequest &request);

// Why the call named call failed, for the log: "<status> <code>: <message>"
// from Misskey's error answer (a 429 with the wait it asks for; a
// PERMISSION_DENIED with the permission the token lacks for the call, which
// Misskey's answer does not name), otherwise the exchange's own error.
QString MisskeyFailure(const HttpResult &result, const QString &call);

// The code of Misskey's error answer ("PERMISSION_DENIED"); empty for none.
QString MisskeyErrorCode(const HttpResult &result);

// "@name" of a user object in an answer; empty when it names none or a name
// that cannot be kept (see NameProblem).
QString MisskeyUserName(const QJsonObject &user);
// Why the user object's name cannot be kept; empty when it can.
QString MisskeyUserProblem(const QJsonObject &user);
