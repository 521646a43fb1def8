#pragma once

#include "misskey/misskeyaccount.h"
#include "misskey/misskeyclient.h"
#include "posting/accountdestination.h"

// Posts to one Misskey account on a thread of its own.
class MisskeyDestination : public AccountDestination<MisskeyAccount, MisskeyClient> {
public:
    explicit MisskeyDestination(const MisskeyAccount &account, QObject *parent = nullptr)
        : AccountDestination(QStringLiteral("Misskey"), account, parent) {}
};
