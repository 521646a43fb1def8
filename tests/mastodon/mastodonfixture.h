#pragma once

#include "mastodon/mastodonaccount.h"
#include "posting/destinationclient.h"
#include "support/apistandin.h"

#include <QJsonObject>
#include <QList>
#include <memory>
#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

// A Mastodon stand-in instance and the account on it that its default
// token opens, with the scopes Zentrel asks for unless serviceOptions name
// others ("token_scopes=...").
class MastodonStandin {
public:
    static const QString Token;
    static const QString Scopes;

    explicit MastodonStandin(const QStringList &serviceOptions = {}, double stallSeconds = 60);

    ApiStandin &standin() { return *m_standin; }
    MastodonAccount account(int timeoutMs = 20000) const;
    // The requests to path (all when empty), oldest first.
    QList<QJsonObject> requests(const QString &path = {}) const;
    // How many statuses the instance made.
    int statusesMade() const;

private:
    std::unique_ptr<ApiStandin> m_standin;
};

// An early-warning report of one event.
Report EewReport(quint64 sequence, const QString &text, const QString &reportNumber = "1");

// A small PNG file named fileName in folder; its path.
QString WritePicture(const QString &folder, const QString &fileName = "Img0001.png");

// Opens the authorize page as the user's browser would and returns the
// code it shows (empty when it shows none).
QString CodeFromAuthorizePage(const ApiStandin &standin, const QString &url);

// The reports a client sent, in order.
struct CollectedReports {
    QList<QPair<QString, QString>> items;
    ClientReportSink sink() {
        return [this](const QString &a, const QString &b) { items.append({a, b}); };
    }
    QStringList places() const;
};
