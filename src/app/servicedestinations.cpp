/*
 * Builds the Mastodon, Misskey and Bluesky destinations from the settings and passes later account
 * changes on to them. m_pushed records what they were last given, so pushAccounts() acts only on
 * differences. The opposite path runs from Bluesky's sessionChanged signal through
 * storeBlueskySession() into the settings and their file. The destination pointers are set by
 * addTo() and cleared by forget().
 */
#include "app/servicedestinations.h"

#include "bluesky/blueskydestination.h"
#include "mastodon/mastodondestination.h"
#include "misskey/misskeydestination.h"
#include "posting/postingengine.h"
#include "settings/destinationaccounts.h"
#include "settings/settingsstore.h"

ServiceDestinations::ServiceDestinations(SettingsStore *settings, const ServiceEndpoint &base,
                                         QObject *parent)
    : QObject(parent), m_settings(settings), m_base(base) {}

void ServiceDestinations::addTo(PostingEngine *engine) {
    const DestinationSettings &s = m_settings->settings().destinations;
    m_pushed = s;
    m_mastodon = new MastodonDestination(MastodonAccountFrom(s.mastodon, m_base));
    m_misskey = new MisskeyDestination(MisskeyAccountFrom(s.misskey, m_base));
    m_bluesky = new BlueskyDestination(BlueskyAccountFrom(s.bluesky, m_base));
    engine->addDestination(m_mastodon);
    engine->addDestination(m_misskey);
    engine->addDestination(m_bluesky);
    connect(m_bluesky, &BlueskyDestination::sessionChanged, this,
            &ServiceDestinations::storeBlueskySession);
}

void ServiceDestinations::forget() {
    m_mastodon = nullptr;
    m_misskey = nullptr;
    m_bluesky = nullptr;
}

void ServiceDestinations::pushAccounts() {
    const DestinationSettings &s = m_settings->settings().destinations;
    // The pointer is null before addTo() and after forget(). Each service is compared on its own,
    // so a change to s.bluesky alone does not set the Mastodon account again.
    if (m_mastodon && s.mastodon != m_pushed.mastodon)
        m_mastodon->setAccount(MastodonAccountFrom(s.mastodon, m_base));
    if (m_misskey && s.misskey != m_pushed.misskey)
        m_misskey->setAccount(MisskeyAccountFrom(s.misskey, m_base));
    if (m_bluesky && s.bluesky != m_pushed.bluesky)
        m_bluesky->setAccount(BlueskyAccountFrom(s.bluesky, m_base));
    m_pushed = s;
}

void ServiceDestinations::storeBlueskySession(const BlueskySession &session) {
    ZentrelSettings s = m_settings->settings();
    BlueskySettings &bluesky = s.destinations.bluesky;
    bluesky.accessJwt = session.accessJwt;
    bluesky.refreshJwt = session.refreshJwt;
    bluesky.did = session.did;
    // The destination posts with this session already.
    m_pushed.bluesky = bluesky;
    // m_pushed is brought up to date before this call, so a pushAccounts() run set off by it finds
    // bluesky equal and does not set the account again.
    m_settings->setSettings(s);
    m_settings->writeFileNow();
}
