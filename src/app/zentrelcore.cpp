/*
 * Joins the settings, the Twitter client, the posting engine and the feed into one core and keeps
 * them in step. Records enter through enqueueRecord() or the feed's recordLine signal, and both
 * paths end in the engine, which holds the Twitter, Mastodon, Misskey and Bluesky destinations. A
 * settings change fans out from onSettingsChanged(), and the m_pushed values show what the Twitter
 * side already has. stopPosting() raises m_shutDown for good, and the destructor passes through it
 * before it takes down the feed and the engine.
 */
#include "app/zentrelcore.h"

#include "app/servicedestinations.h"
#include "common/cipher.h"
#include "common/clientreportlog.h"
#include "common/handlerguard.h"
#include "common/logplaces.h"
#include "common/userfolders.h"
#include "feed/p2pquakefeed.h"
#include "posting/postingengine.h"
#include "posting/twitterdestination.h"
#include "twitter/twitterbot.h"

namespace {

const QString UserAgent = QStringLiteral("Zentrel for Vorlane v1.0");

QString AccessLogPath() {
    return CurrentUserFolders().logs + QStringLiteral("/ZentrelAccess.log");
}

} // namespace

ZentrelCore::ZentrelCore(IniFile *settingsIni, CoreEnvironment env, QObject *parent)
    : QObject(parent), m_env(std::move(env)) {
    if (!m_env.clock)
        m_env.clock = &Clock::system();
    // Deciphered once; the bot, each TwitterAccount and missingCredentials() read this copy.
    m_consumerSecret = DecryptText(m_env.consumerSecretEnciphered);
    m_settings = std::make_unique<SettingsStore>(settingsIni);
    m_serviceDestinations = new ServiceDestinations(m_settings.get(), serviceConnection(), this);
    // If creation stops early, m_twitterBot or m_engine stays null, which is why enqueueRecord(),
    // busy() and stopPosting() test them.
    RunHandler(LogPlace::OptionsFormCreate, [this] { createTwitterBot(); });
    createFeed();
    // Connected last because onSettingsChanged() uses m_feed without a null test, so the feed must
    // exist first.
    connect(m_settings.get(), &SettingsStore::changed, this, &ZentrelCore::onSettingsChanged);
}

ZentrelCore::~ZentrelCore() {
    shutDown();
    // The feed goes before the engine because its recordLine handler calls into the engine.
    m_feed.reset();
    m_engine.reset();
    // The destination belonged to the engine, so this borrowed pointer must not outlive it;
    // automaticPostingOn() and pushTwitterAccount() test it for null.
    m_twitterDestination = nullptr;
    m_serviceDestinations->forget();
}

void ZentrelCore::createTwitterBot() {
    m_twitterBot = std::make_unique<TTwitterBot>(
        m_env.consumerKey, m_consumerSecret,
        [this](const QString &Text1, const QString &Text2) { emit twitterReport(Text1, Text2); },
        m_env.twitter);
    // Noted so that pushTwitterAccount() can tell a real change from a settings change that does
    // not concern Twitter.
    m_pushedApi = m_settings->settings().options.twitterApi;
    m_pushedReserve = m_settings->settings().options.twitterDailyReserve;
    m_twitterBot->setApi(m_pushedApi);
    m_twitterBot->SetUserAgent(UserAgent);
    m_twitterBot->SetLogFilename(AccessLogPath());
    m_twitterBot->SetLogEnabled(m_env.accessLog);

    m_pushedTokens = m_settings->twitterTokensInForce();
    const bool stored = m_pushedTokens.complete();
    if (stored)
        m_twitterBot->SetAccessToken(m_pushedTokens.accessToken, m_pushedTokens.accessTokenSecret);
    // Automatic posting starts only with a token pair found at the start.
    createEngine(stored);
}

void ZentrelCore::createEngine(bool automaticPosts) {
    PostingEnvironment env;
    env.clock = m_env.clock;
    env.currentAreaCode = m_env.currentAreaCode;
    env.appDir = CurrentUserFolders().data;
    m_engine = std::make_unique<PostingEngine>(std::move(env));
    m_engine->setSettings(m_settings->postingSettings());
    m_twitterDestination = new TwitterDestination(currentTwitterAccount(), automaticPosts);
    m_engine->addDestination(m_twitterDestination);
    m_serviceDestinations->addTo(m_engine.get());
    connect(m_engine.get(), &PostingEngine::clientReport, this, &LogClientReport);
}

void ZentrelCore::createFeed() {
    FeedEnvironment env = m_env.feed;
    env.clock = m_env.clock;
    m_feed = std::make_unique<P2PQuakeFeed>(env);
    connect(m_feed.get(), &P2PQuakeFeed::recordLine, this, [this](const QString &line) {
        if (m_engine)
            m_engine->enqueueFeed(line);
    });
    // Applied after the connection is made, so that no line is missed once the feed is switched
    // on.
    m_feed->apply(feedSettings());
}

// Once shut down, the feed stays off whatever the settings say.
FeedSettings ZentrelCore::feedSettings() const {
    const ZentrelSettings &s = m_settings->settings();
    FeedSettings feed;
    // With the feed enabled in the settings, this is true until stopPosting() sets m_shutDown and
    // false from then on.
    feed.enabled = s.feed.enabled && !m_shutDown;
    feed.host = s.feed.host;
    feed.caFile = m_env.twitter.caFile;
    feed.staleAfterSeconds = s.options.staleAfterSeconds;
    return feed;
}

// ---- Kept in step with the settings ----------------------------------------------

// The feed keeps its connection unless it is turned on or off or pointed
// elsewhere.
void ZentrelCore::onSettingsChanged() {
    if (m_engine)
        m_engine->setSettings(m_settings->postingSettings());
    m_feed->apply(feedSettings());
    // This and pushAccounts() compare with what was last handed over, so an unrelated change, such
    // as a new feed host, sets no account again.
    pushTwitterAccount();
    m_serviceDestinations->pushAccounts();
}

TwitterAccount ZentrelCore::currentTwitterAccount() const {
    const TwitterTokens &tokens = m_settings->twitterTokensInForce();
    TwitterAccount account;
    account.consumerKey = m_env.consumerKey;
    account.consumerSecret = m_consumerSecret;
    account.accessToken = tokens.accessToken;
    account.accessTokenSecret = tokens.accessTokenSecret;
    account.config = m_env.twitter;
    // The API choice and the reserve come from the settings, so they are written after
    // m_env.twitter has filled the config.
    account.config.api = m_settings->settings().options.twitterApi;
    account.config.dailyReserve = m_settings->settings().options.twitterDailyReserve;
    account.accessLogFile = accessLogFile();
    account.userAgent = UserAgent;
    return account;
}

// A new token pair ("設定", step 3) or API choice reaches the client and the
// destination; the posts after the one under way use it.
void ZentrelCore::pushTwitterAccount() {
    const TwitterTokens &tokens = m_settings->twitterTokensInForce();
    const TwitterApi api = m_settings->settings().options.twitterApi;
    const int reserve = m_settings->settings().options.twitterDailyReserve;
    // If only the reserve changes, say from 10 to 20, the test fails and the destination receives
    // an account with 20, while the bot is merely given the same API again.
    if (tokens == m_pushedTokens && api == m_pushedApi && reserve == m_pushedReserve)
        return;
    if (m_twitterBot) {
        if (tokens != m_pushedTokens)
            m_twitterBot->SetAccessToken(tokens.accessToken, tokens.accessTokenSecret);
        m_twitterBot->setApi(api);
    }
    m_pushedTokens = tokens;
    m_pushedApi = api;
    m_pushedReserve = reserve;
    if (m_twitterDestination)
        m_twitterDestination->setAccount(currentTwitterAccount());
}

// ---- The rest ------------------------------------------------------------------

ServiceEndpoint ZentrelCore::serviceConnection() const {
    ServiceEndpoint base;
    base.http.caFile = m_env.twitter.caFile;
    base.http.timeoutMs = m_env.twitter.timeoutMs;
    base.accessLogFile = accessLogFile();
    base.userAgent = UserAgent;
    return base;
}

// The path is empty when the log is off. The bot is handled differently: it is given the path in
// either case, plus a separate switch.
QString ZentrelCore::accessLogFile() const {
    return m_env.accessLog ? AccessLogPath() : QString();
}

QString ZentrelCore::missingCredentials() const {
    // One missing value is enough. The secret is tested in its deciphered form, the one that is
    // used for posting.
    const bool missing = m_env.consumerKey.isEmpty() || m_consumerSecret.isEmpty();
    return missing ? LogMessage::MissingCredentials : QString();
}

QString ZentrelCore::feedStatusText() const {
    return FeedStatusText(m_feed->status(), m_feed->nowMs());
}

OptionsParts ZentrelCore::optionsParts() const {
    OptionsParts parts;
    // These pointers are borrowed and feedStatusText captures this, so whoever holds the parts
    // must let go of them before the core is destroyed.
    parts.settings = m_settings.get();
    parts.engine = m_engine.get();
    parts.twitterBot = m_twitterBot.get();
    parts.serviceConnection = serviceConnection();
    parts.openUrl = urlOpener();
    parts.missingCredentials = missingCredentials();
    parts.feedStatusText = [this] { return feedStatusText(); };
    return parts;
}

void ZentrelCore::enqueueRecord(const QString &line) {
    if (m_engine)
        m_engine->enqueue(line);
}

qsizetype ZentrelCore::queuedRecordCount() const {
    return m_engine ? m_engine->queuedRecordCount() : 0;
}

bool ZentrelCore::busy() const {
    // The bot's own calls count as well as the engine's posts. TMainForm::requestClose() puts off
    // the end of the program while this is true.
    return (m_twitterBot && m_twitterBot->busy()) || (m_engine && m_engine->busy());
}

bool ZentrelCore::automaticPostingOn() const {
    return m_twitterDestination && m_twitterDestination->postsAutomatically();
}

void ZentrelCore::stopPosting() {
    // Must be set before feedSettings() is read below, or the feed would be applied as still
    // enabled. Nothing here resets it, so a later settings change cannot turn the feed back on.
    // The main window's close retry calls this method repeatedly, so its steps have to bear
    // repetition.
    m_shutDown = true;
    if (m_feed)
        m_feed->apply(feedSettings());
    if (m_engine)
        m_engine->stop();
}

void ZentrelCore::shutDown() {
    // Turns off the feed and stops the engine before the engine's own shutDown() runs.
    stopPosting();
    if (m_engine)
        m_engine->shutDown();
}
