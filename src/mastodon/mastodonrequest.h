#pragma once

#include "http/serviceendpoint.h"

#include <QJsonObject>
#include <QList>
#include <QPair>

// The requests the Mastodon client and its authorization send, and reading
// the instance's answers.

using FormFields = QList<QPair<QString, QString>>;

// An application/x-www-form-urlencoded POST; the access log shows the
// fields named in secretFields as "****".
HttpRequest MastodonFormRequest(const ServiceEndpoint &endpoint, const QString &path,
                                const FormFields &fields, const QStringList &secretFields = {});
// A JSON POST with the access token.
HttpRequest MastodonJsonRequest(const ServiceEndpoint &endpoint, const QString &path,
                                const QJsonObject &body, const QString &token);
// A GET with the access token (none when token is empty).
HttpRequest MastodonGetRequest(const ServiceEndpoint &endpoint, const QString &path,
                               const QString &token);
// A multipart POST of one file, part "file", with its MIME type, and its
// description (alt text), when there is one, as the part "description".
HttpRequest MastodonFileRequest(const ServiceEndpoint &endpoint, const QString &path,
                                const QString &token, const QString &fileName,
                                const QByteArray &mimeType, const QByteArray &data,
                                const QString &description = {});

// Sends the request once, writing it to the endpoint's access log with the
// access token, client secret and authorization code masked.
HttpResult SendMastodonRequest(const ServiceEndpoint &endpoint, const HttpRequest &request);

// Why a request failed, in one line: the status line and the instance's
// "error" (and "error_description"), or the connection's failure.
QString MastodonFailure(const HttpResult &result);

// Whether the instance refused the token or its scope.
bool IsAuthorizationFailure(const HttpResult &result);

// Whether an id the instance gave is safe to put in a path.
bool IsPlainMastodonId(const QString &id);
