/*
 * Ties an account's settings to the client that posts for it: a new account both renews what the
 * destination takes and replaces the client.
 */
#include "misskey/misskeydestination.h"

#include "misskey/misskeyclient.h"

MisskeyDestination::MisskeyDestination(const MisskeyAccount &account, QObject *parent)
    : ThreadedDestination(QStringLiteral("Misskey"), std::make_unique<MisskeyClient>(account),
                          parent),
      m_account(account) {
    updateTakes();
}

void MisskeyDestination::setAccount(const MisskeyAccount &account) {
    m_account = account;
    updateTakes();
    setClient(std::make_unique<MisskeyClient>(account));
}

void MisskeyDestination::updateTakes() {
    // An account that is switched on but lacks a token or a usable host takes nothing.
    const bool on = m_account.enabled && m_account.connected();
    setTakes(on, on);
}
