#include "mastodonfixture.h"

#include <QFile>
#include <QRegularExpression>

const QString MastodonStandin::Token = QStringLiteral("StandinMastodonAccessToken0123456789");

const QString MastodonStandin::Scopes =
    QStringLiteral("write:statuses write:media read:accounts read:statuses");

MastodonStandin::MastodonStandin(const QStringList &serviceOptions, double stallSeconds) {
    ApiStandin::Options options;
    options.service = QStringLiteral("mastodon");
    options.serviceOptions = serviceOptions;
    // The default scopes are added only when no option names any. A caller's
    // "token_scopes=write:statuses" is therefore the only such option passed on.
    if (!serviceOptions.join(QLatin1Char(' ')).contains(QStringLiteral("token_scopes=")))
        options.serviceOptions << QStringLiteral("token_scopes=") + Scopes;
    options.stallSeconds = stallSeconds;
    m_standin = std::make_unique<ApiStandin>(options);
}

MastodonAccount MastodonStandin::account(int timeoutMs) const {
    MastodonAccount account;
    account.enabled = true;
    account.endpoint.host = m_standin->host();
    account.endpoint.http.caFile = m_standin->caFile();
    account.endpoint.http.timeoutMs = timeoutMs;
    account.endpoint.userAgent = QStringLiteral("Zentrel test");
    account.accessToken = Token;
    account.accountName = QStringLiteral("@zentrel");
    return account;
}

QList<QJsonObject> MastodonStandin::requests(const QString &path) const {
    QList<QJsonObject> found;
    for (const QJsonObject &r : m_standin->requests()) {
        if (path.isEmpty() || r.value(QStringLiteral("path")).toString() == path)
            found << r;
    }
    return found;
}

int MastodonStandin::statusesMade() const {
    int made = 0;
    // Only a request that made a status has a "created" field. A 503 followed by a success is two
    // requests but one status, and a repeat under a known key adds none.
    for (const QJsonObject &r : requests(QStringLiteral("/api/v1/statuses")))
        made += r.contains(QStringLiteral("created")) ? 1 : 0;
    return made;
}

Report EewReport(quint64 sequence, const QString &text, const QString &reportNumber) {
    Report r;
    r.sequence = sequence;
    r.kind = ReportKind::Eew;
    r.text = text;
    // The event id is fixed, so reports made with different numbers belong to one event.
    r.eventId = QStringLiteral("20240101161010");
    r.reportNumber = reportNumber;
    return r;
}

QString WritePicture(const QString &folder, const QString &fileName) {
    const QString path = folder + QLatin1Char('/') + fileName;
    QFile file(path);
    // Eight signature bytes and 3000 filler bytes make 3008; the picture cannot be decoded. If the
    // file cannot be opened, the path still comes back but names no file.
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(3000, 'p'));
    return path;
}

QString CodeFromAuthorizePage(const ApiStandin &standin, const QString &url) {
    const QString page = standin.openPage(url);
    // The attributes must appear in exactly this order on the page. Without a match captured(1) is
    // empty, which callers check.
    static const QRegularExpression code(
        QStringLiteral("<input class=\"oauth-code\" readonly type=\"text\" value=\"([^\"]+)\">"));
    return code.match(page).captured(1);
}

QStringList CollectedReports::places() const {
    QStringList places;
    for (const auto &item : items)
        places << item.first;
    return places;
}
