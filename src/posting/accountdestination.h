#pragma once

#include "posting/threadeddestination.h"

// A destination for one account of a service: Client (a DestinationClient
// made from the Account) posts on the destination's thread. It takes manual
// posts and reports from Vorlane alike while the account is on
// (Account::enabled) and holds its credentials (Account::hasCredentials()).
// A host setting that cannot be used does not make it fall silent: the
// client fails each report with a line that says so.
template <class Account, class Client> class AccountDestination : public ThreadedDestination {
public:
    AccountDestination(const QString &name, const Account &account, QObject *parent = nullptr)
        : ThreadedDestination(name, std::make_unique<Client>(account), parent), m_account(account) {
        updateTakes();
    }

    // A new account or setting; posts after the one under way use it.
    void setAccount(const Account &account) {
        m_account = account;
        updateTakes();
        setClient(std::make_unique<Client>(account));
    }
    const Account &account() const { return m_account; }

private:
    void updateTakes() {
        const bool on = m_account.enabled && m_account.hasCredentials();
        setTakes(on, on);
    }

    Account m_account;
};
