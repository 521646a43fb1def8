#pragma once

#include "http/serviceendpoint.h"

#include <QJsonObject>
#include <QString>

// Calls of the Misskey API: each a POST to /api/<name> that carries the
// account's token as the parameter `i`. The access log never shows a token,
// neither the one sent nor one an answer holds.

// A call with JSON parameters; token empty for a call without one.
HttpRequest MisskeyJsonCall(const ServiceEndpoint &endpoint, const QString &name,
                            QJsonObject params, const QString &token);

// drive/files/create with the file's bytes as the part `file`.
HttpRequest MisskeyUploadCall(const ServiceEndpoint &endpoint, const QString &token,
                              const QString &fileName, const QByteArray &data);

// Sends the call once, logged to the endpoint's access log when it names one.
HttpResult SendMisskeyCall(const ServiceEndpoint &endpoint, const HttpRequest &request);

// Why a call failed, for the log: "<status> <code>: <message>" from
// Misskey's error answer (a 429 with the wait it asks for), otherwise the
// exchange's own error.
QString MisskeyFailure(const HttpResult &result);

// "@name" of a user object in an answer; empty when it names none or a name
// that cannot be kept (see NameProblem).
QString MisskeyUserName(const QJsonObject &user);
// Why the user object's name cannot be kept; empty when it can.
QString MisskeyUserProblem(const QJsonObject &user);
