/*
 * Keeps the destination's client in step with its account: a changed account is stored, both flags
 * passed to setTakes() follow from its being enabled and connected, and a client is built anew for
 * it.
 */
#include "mastodon/mastodondestination.h"

#include "common/logplaces.h"
#include "mastodon/mastodonclient.h"

MastodonDestination::MastodonDestination(const MastodonAccount &account, QObject *parent)
    : ThreadedDestination(MastodonPlace::Name, std::make_unique<MastodonClient>(account), parent),
      m_account(account) {
    updateTakes();
}

void MastodonDestination::setAccount(const MastodonAccount &account) {
    m_account = account;
    updateTakes();
    setClient(std::make_unique<MastodonClient>(account));
}

void MastodonDestination::updateTakes() {
    const bool on = m_account.enabled && m_account.connected();
    setTakes(on, on);
}
