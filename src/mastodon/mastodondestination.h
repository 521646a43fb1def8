#pragma once

#include "mastodon/mastodonaccount.h"
#include "posting/threadeddestination.h"

// Posts to one Mastodon account on a thread of its own. Takes manual posts
// and reports from Vorlane while the account is on and connected.
class MastodonDestination : public ThreadedDestination {
    Q_OBJECT
public:
    explicit MastodonDestination(const MastodonAccount &account, QObject *parent = nullptr);

    // A new account or setting; posts after the one under way use it.
    void setAccount(const MastodonAccount &account);
    const MastodonAccount &account() const { return m_account; }

private:
    void updateTakes();

    MastodonAccount m_account;
};
