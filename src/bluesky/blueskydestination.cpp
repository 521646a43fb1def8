#include "bluesky/blueskydestination.h"

#include "bluesky/blueskyclient.h"

namespace {

const QString DestinationName = QStringLiteral("Bluesky");

} // namespace

BlueskyDestination::BlueskyDestination(const BlueskyAccount &account, QObject *parent)
    : ThreadedDestination(DestinationName, makeClient(this, account), parent), m_account(account) {
    qRegisterMetaType<BlueskySession>();
    updateTakes();
}

BlueskyDestination::~BlueskyDestination() {
    // The client may still tell of a new session while the thread ends.
    shutDown();
}

void BlueskyDestination::setAccount(const BlueskyAccount &account) {
    m_account = account;
    updateTakes();
    setClient(makeClient(this, account));
}

std::unique_ptr<DestinationClient> BlueskyDestination::makeClient(BlueskyDestination *self,
                                                                  const BlueskyAccount &account) {
    // Called on the client's thread; the signal goes out on this one.
    auto changed = [self](const BlueskySession &session) {
        QMetaObject::invokeMethod(
            self,
            [self, session] {
                self->m_account.session = session;
                emit self->sessionChanged(session);
            },
            Qt::QueuedConnection);
    };
    return std::make_unique<BlueskyClient>(account, changed);
}

void BlueskyDestination::updateTakes() {
    // An unusable host is reported by each post rather than passed over.
    const bool on = m_account.enabled && m_account.hasCredentials();
    setTakes(on, on);
}
