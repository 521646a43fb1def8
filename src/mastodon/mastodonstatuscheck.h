#pragma once

#include "mastodon/mastodonaccount.h"

#include <QDateTime>
#include <QJsonObject>

// What a look among the account's statuses found.
struct MastodonStatusSearch {
    enum Outcome { Found, NotFound, Unknown };
    Outcome outcome = Unknown;
    QJsonObject status;        // the status, when found
    QString why;               // why the look could not be made, when unknown
    bool missingScope = false; // unknown for want of read:statuses
};

// Looks whether a status whose answer was lost was made after all: among
// the account's latest statuses (GET /api/v1/accounts/:id/statuses), one
// with the text sent, made since the first attempt. The listing is asked
// with the token; a token without read:statuses (connected before Zentrel
// asked for it) is refused for its scope, and the listing is then asked
// without it, which shows public and unlisted statuses. A private or
// direct status cannot be seen that way: the search is then unknown.
// Runs on the destination's thread.
class MastodonStatusSearcher {
public:
    static constexpr int ListedStatuses = 20;

    explicit MastodonStatusSearcher(const MastodonAccount &account);

    // endpoint: the account's, with the budget of the post under way.
    MastodonStatusSearch find(const ServiceEndpoint &endpoint, const QString &text,
                              const QDateTime &notBefore);

private:
    QString accountId(const ServiceEndpoint &endpoint, QString &why);
    HttpResult listing(const ServiceEndpoint &endpoint, const QString &id, bool withToken) const;
    bool listedWithoutToken() const;

    QString m_token;
    QString m_visibility;
    QString m_accountId;      // asked once, then kept
    bool m_tokenLists = true; // false once the listing was refused for the token's scope
};
