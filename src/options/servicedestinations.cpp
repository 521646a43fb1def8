/*
 * Links the accounts on the destinations page to the Mastodon, Misskey and Bluesky destinations of
 * the posting engine. addTo creates the destinations from the page's settings, and later changes
 * on the page are pushed into them. Session changes from Bluesky travel the other way, onto the
 * page and then to storage.
 */
#include "options/servicedestinations.h"

#include "bluesky/blueskydestination.h"
#include "mastodon/mastodondestination.h"
#include "misskey/misskeydestination.h"
#include "options/destinationspage.h"
#include "posting/postingengine.h"
#include "settings/destinationaccounts.h"

ServiceDestinations::ServiceDestinations(DestinationsPage *page, const ServiceEndpoint &base,
                                         QObject *parent)
    : QObject(parent), m_page(page), m_base(base) {
    // The destinations get the new accounts before the request to store them goes out.
    connect(m_page, &DestinationsPage::settingsChanged, this, [this] {
        pushAccounts();
        emit settingsToStore();
    });
}

void ServiceDestinations::addTo(PostingEngine *engine) {
    const DestinationSettings s = m_page->settings();
    m_mastodon = new MastodonDestination(MastodonAccountFrom(s.mastodon, m_base));
    m_misskey = new MisskeyDestination(MisskeyAccountFrom(s.misskey, m_base));
    m_bluesky = new BlueskyDestination(BlueskyAccountFrom(s.bluesky, m_base));
    engine->addDestination(m_mastodon);
    engine->addDestination(m_misskey);
    engine->addDestination(m_bluesky);
    // The page must receive the new session, because pushAccounts builds the account from the
    // page; otherwise the next edit there would hand the old tokens back.
    connect(m_bluesky, &BlueskyDestination::sessionChanged, this,
            [this](const BlueskySession &session) {
                m_page->storeBlueskySession(session.accessJwt, session.refreshJwt, session.did);
                emit settingsToStore();
            });
    // With the engine as context object, Qt drops this connection when the engine is destroyed, so
    // the captured pointer is not used afterwards.
    connect(m_page, &DestinationsPage::testPostRequested, engine,
            [engine](const QString &destination) {
                engine->postManualTo(destination, QStringLiteral("Zentrel のテスト投稿です。"));
            });
}

// Deletes nothing; it clears the pointers so that a later change on the page skips the
// destinations.
void ServiceDestinations::forget() {
    m_mastodon = nullptr;
    m_misskey = nullptr;
    m_bluesky = nullptr;
}

// The page is connected from the constructor on, so this can run before addTo, when the pointers
// may still be null.
void ServiceDestinations::pushAccounts() {
    const DestinationSettings s = m_page->settings();
    if (m_mastodon)
        m_mastodon->setAccount(MastodonAccountFrom(s.mastodon, m_base));
    if (m_misskey)
        m_misskey->setAccount(MisskeyAccountFrom(s.misskey, m_base));
    if (m_bluesky)
        m_bluesky->setAccount(BlueskyAccountFrom(s.bluesky, m_base));
}
