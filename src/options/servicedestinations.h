#pragma once

#include "http/serviceendpoint.h"
#include "mastodon/mastodondestination.h"
#include "misskey/misskeydestination.h"
#include "options/destinationsettings.h"

#include <QObject>

class BlueskyDestination;
class DestinationsPage;
class PostingEngine;

// The Mastodon, Misskey and Bluesky destinations of the engine, kept in
// step with the 投稿先 page: a new connection, 解除 or the on box reaches
// the destination at once, a refreshed Bluesky session reaches the page.
class ServiceDestinations : public QObject {
    Q_OBJECT
public:
    // base: what every service's connection shares (its host unused).
    ServiceDestinations(DestinationsPage *page, const ServiceEndpoint &base,
                        QObject *parent = nullptr);

    // Creates the destinations from the page's settings; the engine owns them.
    void addTo(PostingEngine *engine);
    // The engine is gone, and its destinations with it.
    void forget();

signals:
    // The page's settings changed in a way worth writing to disk now.
    void settingsToStore();

private:
    void pushAccounts();

    DestinationsPage *m_page;
    ServiceEndpoint m_base;
    MastodonDestination *m_mastodon = nullptr; // owned by the engine
    MisskeyDestination *m_misskey = nullptr;
    BlueskyDestination *m_bluesky = nullptr;
    DestinationSettings m_pushed; // what the destinations post with
};
