#pragma once

#include "misskey/misskeyaccount.h"
#include "posting/threadeddestination.h"

// Posts to one Misskey account, on a thread of its own. Takes manual and
// automatic reports alike while the account is on and connected.
class MisskeyDestination : public ThreadedDestination {
    Q_OBJECT
public:
    explicit MisskeyDestination(const MisskeyAccount &account, QObject *parent = nullptr);

    // New settings; posts after the one under way use them.
    void setAccount(const MisskeyAccount &account);

private:
    void updateTakes();

    MisskeyAccount m_account;
};
