#pragma once

// The Bluesky stand-in's account and small helpers of the tests against it.
#include "bluesky/blueskyaccount.h"
#include "support/apistandin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <functional>

inline const QString StandinHandle = QStringLiteral("zentrel.standin.test");
inline const QString StandinAppPassword = QStringLiteral("abcd-efgh-ijkl-mnop");
inline const QString StandinDid = QStringLiteral("did:plc:zentrelstandin00000001");

inline ApiStandin::Options blueskyOptions(const QStringList &serviceOptions = {},
                                          double stallSeconds = 60) {
    ApiStandin::Options options;
    options.service = QStringLiteral("bluesky");
    options.serviceOptions = serviceOptions;
    options.stallSeconds = stallSeconds;
    return options;
}

inline ServiceEndpoint endpointOf(const ApiStandin &standin, int timeoutMs = 20000) {
    ServiceEndpoint endpoint;
    endpoint.host = standin.host();
    endpoint.http.caFile = standin.caFile();
    endpoint.http.timeoutMs = timeoutMs;
    endpoint.userAgent = QStringLiteral("Zentrel test");
    return endpoint;
}

// An account that logs in at its first post.
inline BlueskyAccount accountOf(const ApiStandin &standin, int timeoutMs = 20000) {
    BlueskyAccount account;
    account.enabled = true;
    account.endpoint = endpointOf(standin, timeoutMs);
    account.handle = StandinHandle;
    account.appPassword = StandinAppPassword;
    return account;
}

// Runs the event loop in slices of up to 10 ms instead of sleeping, so that signals and network
// replies on this thread can arrive. The condition is checked once more at the end, so one that
// turns true in the last slice still counts.
inline bool waitFor(const std::function<bool()> &done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The requests to one XRPC method, oldest first.
inline QList<QJsonObject> callsOf(const ApiStandin &standin, const QString &nsid) {
    QList<QJsonObject> calls;
    for (const QJsonObject &r : standin.requests())
        if (r[QStringLiteral("path")].toString() == QStringLiteral("/xrpc/") + nsid)
            calls << r;
    return calls;
}

// The XRPC methods called, in order, with the status each got ("-" for none).
inline QStringList callTrail(const ApiStandin &standin) {
    QStringList trail;
    for (const QJsonObject &r : standin.requests()) {
        const QJsonValue answer = r[QStringLiteral("answer")];
        // Keeps what follows the last dot: "/xrpc/com.atproto.repo.createRecord" answered with 200
        // becomes "createRecord 200".
        trail << r[QStringLiteral("path")].toString().section(QLatin1Char('.'), -1) +
                     QLatin1Char(' ') +
                     (answer.isDouble() ? QString::number(answer.toInt()) : QStringLiteral("-"));
    }
    return trail;
}

// How many posts the stand-in stored.
inline int postsStored(const ApiStandin &standin) {
    int count = 0;
    // Counts requests marked "created", not answers with status 200, so a post whose answer was
    // lost counts and a refused one does not.
    for (const QJsonObject &r : callsOf(standin, QStringLiteral("com.atproto.repo.createRecord")))
        count += r.contains(QStringLiteral("created")) ? 1 : 0;
    return count;
}
