#pragma once

#include "common/logplaces.h"
#include "mastodon/mastodonaccount.h"
#include "mastodon/mastodonclient.h"
#include "posting/accountdestination.h"

// Posts to one Mastodon account on a thread of its own.
class MastodonDestination : public AccountDestination<MastodonAccount, MastodonClient> {
public:
    explicit MastodonDestination(const MastodonAccount &account, QObject *parent = nullptr)
        : AccountDestination(MastodonPlace::Name, account, parent) {}
};
