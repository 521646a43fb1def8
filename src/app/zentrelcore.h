#pragma once

#include "app/coreenvironment.h"
#include "http/serviceendpoint.h"
#include "options/optionsparts.h"
#include "settings/settingsstore.h"

#include <QObject>
#include <memory>

class IniFile;
class P2PQuakeFeed;
class PostingEngine;
class ServiceDestinations;
class TTwitterBot;
class TwitterDestination;
struct FeedSettings;
struct TwitterAccount;

// Zentrel without its windows: the settings, the Twitter client of the PIN
// flow, the posting engine with a destination for each account, and the
// feed of P2P地震情報, all kept in step with the settings. Vorlane's record
// lines go to enqueueRecord, the feed's to the engine directly; the options
// window is a view of what this holds. What the destinations report of
// their posts goes to the logs here, with a window or without.
class ZentrelCore : public QObject {
    Q_OBJECT
public:
    // settingsIni: the settings object the settings are read from and
    // written into (may be null: the defaults, nothing written).
    ZentrelCore(IniFile *settingsIni, CoreEnvironment env, QObject *parent = nullptr);
    ~ZentrelCore() override;

    SettingsStore &settings() const { return *m_settings; }
    // Null only when they could not be created (logged under TOptionsForm.FormCreate).
    PostingEngine *engine() const { return m_engine.get(); }
    TTwitterBot *twitterBot() const { return m_twitterBot.get(); }
    P2PQuakeFeed *feed() const { return m_feed.get(); }
    // Where the feed's connection stands: "接続中", "再接続待ち 12 秒", "停止" ...
    QString feedStatusText() const;
    // What every service's connection shares: trusted certificates, time-out,
    // access log, user agent (its host unused).
    ServiceEndpoint serviceConnection() const;
    UrlOpener urlOpener() const { return m_env.twitter.urlOpener; }
    // Why step 1 of the PIN flow cannot work (no consumer key or secret);
    // empty when it can.
    QString missingCredentials() const;
    // All of the above, for the options window.
    OptionsParts optionsParts() const;

    // A record line at the tail of the queue; ignored after shutDown().
    void enqueueRecord(const QString &line);
    qsizetype queuedRecordCount() const;
    // A call of the Twitter client or a post is under way.
    bool busy() const;
    // Records are posted to Twitter: a token pair was stored at the start.
    bool automaticPostingOn() const;
    // Zentrel is closing: the feed stops and nothing more is posted; what
    // waits is dropped and a wait for a rate limit ends (PostingEngine::stop()).
    void stopPosting();
    // stopPosting(), then waits for the posts under way, whose reports still
    // go out.
    void shutDown();

signals:
    // A report of the Twitter client (the PIN flow, "Configuration"):
    // "Info: name" / "OK" or "Error: name" / why.
    void twitterReport(const QString &Text1, const QString &Text2);

private:
    void createTwitterBot();
    void createEngine(bool automaticPosts);
    void createFeed();
    FeedSettings feedSettings() const;
    void onSettingsChanged();
    TwitterAccount currentTwitterAccount() const;
    void pushTwitterAccount();
    // ZentrelAccess.log when the access log is on; empty when it is off.
    QString accessLogFile() const;

    CoreEnvironment m_env;
    QString m_consumerSecret;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<TTwitterBot> m_twitterBot;
    std::unique_ptr<PostingEngine> m_engine;
    TwitterDestination *m_twitterDestination = nullptr; // owned by the engine
    ServiceDestinations *m_serviceDestinations = nullptr;
    // Destroyed before the engine it hands its lines to.
    std::unique_ptr<P2PQuakeFeed> m_feed;
    // What the Twitter client and destination were handed last.
    TwitterTokens m_pushedTokens;
    TwitterApi m_pushedApi = TwitterApi::V2;
    int m_pushedReserve = DefaultDailyReserve;
    bool m_shutDown = false;
};
