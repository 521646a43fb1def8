#pragma once

#include "bluesky/blueskyaccount.h"
#include "http/serviceendpoint.h"
#include "mastodon/mastodondestination.h"
#include "misskey/misskeydestination.h"
#include "settings/destinationsettings.h"

#include <QObject>

class BlueskyDestination;
class PostingEngine;
class SettingsStore;

// The Mastodon, Misskey and Bluesky destinations of the engine, kept in
// step with the settings: a new connection, 解除 or the on box reaches the
// destination at once, and a refreshed Bluesky session reaches the settings
// and the disk.
class ServiceDestinations : public QObject {
    Q_OBJECT
public:
    // base: what every service's connection shares (its host unused).
    ServiceDestinations(SettingsStore *settings, const ServiceEndpoint &base,
                        QObject *parent = nullptr);

    // Creates the destinations from the settings; the engine owns them.
    void addTo(PostingEngine *engine);
    // The engine is gone, and its destinations with it.
    void forget();
    // Hands each destination its account where the settings changed it.
    void pushAccounts();

private:
    void storeBlueskySession(const BlueskySession &session);

    SettingsStore *m_settings;
    ServiceEndpoint m_base;
    DestinationSettings m_pushed;              // what the destinations post with
    MastodonDestination *m_mastodon = nullptr; // owned by the engine
    MisskeyDestination *m_misskey = nullptr;
    BlueskyDestination *m_bluesky = nullptr;
};
