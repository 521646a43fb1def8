/*
 * Searches the account's latest statuses for one that was sent but never confirmed. find() gets
 * the account's id, fetches the listing and lets IsSentStatus() judge each entry. The id and the
 * refusal of the token for listing are remembered between searches, so later ones save those
 * requests. Whatever keeps the listing from being read ends as Unknown with a reason, never as
 * NotFound.
 */
#include "mastodon/mastodonstatuscheck.h"

#include "common/logplaces.h"
#include "mastodon/mastodonrequest.h"
#include "mastodon/mastodonstatusmatch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace {

MastodonStatusSearch unknown(const QString &why, bool missingScope = false) {
    MastodonStatusSearch search;
    search.why = why;
    search.missingScope = missingScope;
    return search;
}

// Only 403 counts as a matter of scope; a 401 leaves m_tokenLists as it is and ends the search as
// unknown.
bool refusedForScope(const HttpResult &result) {
    return result.status == 403;
}

} // namespace

MastodonStatusSearcher::MastodonStatusSearcher(const MastodonAccount &account)
    : m_token(account.accessToken), m_visibility(account.visibility) {}

MastodonStatusSearch MastodonStatusSearcher::find(const ServiceEndpoint &endpoint,
                                                  const QString &text, const QDateTime &notBefore) {
    QString why;
    const QString id = accountId(endpoint, why);
    if (id.isEmpty())
        return unknown(why);
    // After an earlier refusal, a private or direct status is given up before the listing is asked
    // for.
    if (!m_tokenLists && !listedWithoutToken())
        return unknown(MastodonPlace::StatusNotListed.arg(m_visibility), true);
    HttpResult result = listing(endpoint, id, m_tokenLists);
    if (m_tokenLists && refusedForScope(result)) {
        // Kept for later searches too: they go straight to the listing without a token.
        m_tokenLists = false;
        if (!listedWithoutToken())
            return unknown(MastodonPlace::StatusNotListed.arg(m_visibility), true);
        result = listing(endpoint, id, false);
    }
    const QJsonDocument answer = QJsonDocument::fromJson(result.body);
    if (!result.ok || !answer.isArray())
        return unknown(result.ok ? MastodonPlace::UnexpectedAnswer.arg(QStringLiteral("statuses"))
                                 : MastodonFailure(result));
    MastodonStatusSearch search;
    // NotFound holds only from here on, when the listing has been read as an array; the struct
    // itself starts as Unknown.
    search.outcome = MastodonStatusSearch::NotFound;
    for (const QJsonValue &entry : answer.array()) {
        if (IsSentStatus(entry.toObject(), text, notBefore)) {
            search.outcome = MastodonStatusSearch::Found;
            search.status = entry.toObject();
            break;
        }
    }
    return search;
}

// The account's id, from verify_credentials the first time.
QString MastodonStatusSearcher::accountId(const ServiceEndpoint &endpoint, QString &why) {
    if (!m_accountId.isEmpty())
        return m_accountId;
    const HttpResult result = SendMastodonRequest(
        endpoint, MastodonGetRequest(
                      endpoint, QStringLiteral("/api/v1/accounts/verify_credentials"), m_token));
    const QString id = JsonIdText(JsonObjectOf(result.body).value(QStringLiteral("id")));
    // Only a plain id is stored. After a failure m_accountId stays empty, which tells find() to
    // stop and makes the next search ask again.
    if (!result.ok)
        why = MastodonFailure(result);
    else if (!IsPlainMastodonId(id))
        why = MastodonPlace::UnexpectedAnswer.arg(QStringLiteral("account id"));
    else
        m_accountId = id;
    return m_accountId;
}

HttpResult MastodonStatusSearcher::listing(const ServiceEndpoint &endpoint, const QString &id,
                                           bool withToken) const {
    HttpRequest request =
        MastodonGetRequest(endpoint, QStringLiteral("/api/v1/accounts/%1/statuses").arg(id),
                           withToken ? m_token : QString());
    // A query would make an empty URL non-empty, and SendMastodonRequest() would no longer refuse
    // it as a bad host.
    if (!request.url.isEmpty())
        request.url.setQuery(QUrlQuery{{QStringLiteral("limit"), QString::number(ListedStatuses)}});
    return SendMastodonRequest(endpoint, request);
}

// Without a token the instance lists public and unlisted statuses only.
bool MastodonStatusSearcher::listedWithoutToken() const {
    // An empty visibility is treated like a public one.
    return m_visibility.isEmpty() || m_visibility == QStringLiteral("public") ||
           m_visibility == QStringLiteral("unlisted");
}
