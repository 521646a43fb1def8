#pragma once

#include "misskey/misskeyaccount.h"
#include "support/apistandin.h"

#include <QJsonObject>
#include <QList>

// The Misskey stand-in and an account on it, for the tests of this layer.
namespace MisskeyStandin {

// The token the stand-in takes as one made on its settings page.
inline const QString Token = QStringLiteral("MisskeyStandinToken0123456789abcdef");
inline const QString UserName = QStringLiteral("@zentrel_standin");
// Long enough for any answer on loopback, short enough for stalls to end soon.
constexpr int TimeoutMs = 2500;

inline ApiStandin::Options options(const QStringList &serviceOptions = {}) {
    ApiStandin::Options o;
    o.service = QStringLiteral("misskey");
    o.serviceOptions = serviceOptions;
    o.stallSeconds = 10;
    return o;
}

inline ServiceEndpoint endpoint(const ApiStandin &standin) {
    ServiceEndpoint e;
    e.host = standin.host();
    e.http.caFile = standin.caFile();
    e.http.timeoutMs = TimeoutMs;
    return e;
}

inline MisskeyAccount account(const ApiStandin &standin) {
    MisskeyAccount a;
    a.enabled = true;
    a.endpoint = endpoint(standin);
    a.accessToken = Token;
    a.accountName = UserName;
    return a;
}

// The requests the stand-in received on one path ("/api/notes/create").
inline QList<QJsonObject> requestsTo(const ApiStandin &standin, const QString &path) {
    QList<QJsonObject> found;
    for (const QJsonObject &r : standin.requests())
        if (r.value(QStringLiteral("path")).toString() == path)
            found << r;
    return found;
}

inline const QString NotesCreate = QStringLiteral("/api/notes/create");
inline const QString DriveCreate = QStringLiteral("/api/drive/files/create");

} // namespace MisskeyStandin
