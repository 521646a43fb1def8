// The feed of P2P地震情報 inside the program's parts without a window: turned
// on and off by the settings, its reports posted to the Twitter stand-in and
// logged, with QCoreApplication alone.
#include "app/zentrelcore.h"

#include "common/cipher.h"
#include "platform/inifile.h"
#include "support/apistandin.h"
#include "support/p2pstandin.h"
#include "support/tempappdir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The feed's times are Japan time; a message stamped now is fresh.
QString japanTime(qint64 secondsAgo = 0) {
    // Adds Japan's nine hours to UTC, so the machine's own time zone plays no part. At 00:00:00
    // UTC japanTime() gives 09:00:00, and japanTime(20) gives 08:59:40.
    return QDateTime::currentDateTimeUtc()
        .addSecs(9 * 3600 - secondsAgo)
        .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

// Used by both messages, so that the warning and the information speak of the same place.
QJsonObject hypocentre() {
    return {{QStringLiteral("name"), QStringLiteral("宗谷地方北部")},
            {QStringLiteral("latitude"), 44.9},
            {QStringLiteral("longitude"), 142.1},
            {QStringLiteral("depth"), 10},
            {QStringLiteral("magnitude"), 5.9}};
}

// The times are taken when the function is called, so build the message just before sending it;
// one kept for long would no longer be fresh.
QJsonObject warning() {
    return {
        {QStringLiteral("code"), 556},
        {QStringLiteral("cancelled"), false},
        {QStringLiteral("issue"),
         QJsonObject{{QStringLiteral("time"), japanTime()},
                     {QStringLiteral("eventId"), QStringLiteral("20220811005302")},
                     {QStringLiteral("serial"), QStringLiteral("1")}}},
        {QStringLiteral("earthquake"), QJsonObject{{QStringLiteral("originTime"), japanTime(20)},
                                                   {QStringLiteral("hypocenter"), hypocentre()}}},
        {QStringLiteral("areas"),
         QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("宗谷地方北部")},
                                {QStringLiteral("scaleFrom"), 45},
                                {QStringLiteral("scaleTo"), 50}}}}};
}

// Carries no eventId. What it has in common with warning() is the hypocentre and a quake time 20
// seconds back.
QJsonObject information() {
    return {{QStringLiteral("code"), 551},
            {QStringLiteral("issue"),
             QJsonObject{{QStringLiteral("time"), japanTime()},
                         {QStringLiteral("type"), QStringLiteral("ScaleAndDestination")}}},
            {QStringLiteral("earthquake"),
             QJsonObject{{QStringLiteral("time"), japanTime(20)},
                         {QStringLiteral("hypocenter"), hypocentre()},
                         {QStringLiteral("maxScale"), 50},
                         {QStringLiteral("domesticTsunami"), QStringLiteral("None")}}},
            {QStringLiteral("points"),
             QJsonArray{QJsonObject{{QStringLiteral("pref"), QStringLiteral("北海道")},
                                    {QStringLiteral("addr"), QStringLiteral("幌延町宮園")},
                                    {QStringLiteral("scale"), 50}}}}};
}

// Runs the event loop until done() holds or ms have passed. done() is called many times, and once
// more for the result, so it should only look and not change anything.
bool waitUntil(const std::function<bool()> &done, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class CoreFeedTest : public ::testing::Test {
protected:
    CoreFeedTest() {
        QFile file(appDir.file(QStringLiteral("Zentrel.ini")));
        file.open(QIODevice::WriteOnly);
        // The text has no setting for the feed, so the core starts with the feed off; Thread=1 is
        // what makes the second post a reply.
        file.write(ApiStandin::authorizedMainFormSection().toUtf8() +
                   "[Twitter]\nApi=1.1\n[Posting]\nThread=1\n");
        file.close();
        CoreEnvironment env;
        env.currentAreaCode = [] { return 350; };
        env.twitter.apiHost = env.twitter.apiHostV2 = env.twitter.webHost = api.host();
        env.twitter.caFile = api.caFile(); // one CA for both stand-ins
        env.consumerKey = ApiStandin::ConsumerKey;
        env.consumerSecretEnciphered = EncryptText(ApiStandin::ConsumerSecret);
        ini = std::make_unique<IniFile>(appDir.file(QStringLiteral("Zentrel.ini")));
        core = std::make_unique<ZentrelCore>(ini.get(), env);
    }

    // Goes through the core's settings and not to the feed itself, so the tests also cover the
    // core's reaction to a change. The host is set in both cases; only the switch differs.
    void setFeed(bool on) {
        ZentrelSettings s = core->settings().settings();
        s.feed = {on, p2p.host()};
        core->settings().setSettings(s);
    }

    QList<QJsonObject> posts() const {
        QList<QJsonObject> found;
        for (const QJsonObject &r : api.requests())
            if (r[QStringLiteral("path")].toString().startsWith(QStringLiteral("/1.1/statuses/")))
                found << r;
        return found;
    }

    TempAppDir appDir;
    QTemporaryDir certs;
    // The lambda is called on the spot, because setting one field of the options takes statements.
    // Only the certificate folder differs from the defaults.
    ApiStandin api{[this] {
        ApiStandin::Options o;
        o.certDir = certs.path();
        return o;
    }()};
    P2PStandin p2p{certs.path()};
    std::unique_ptr<IniFile> ini;
    std::unique_ptr<ZentrelCore> core;
};

TEST_F(CoreFeedTest, TheSettingsStartTheFeedWhoseReportsArePostedAndLogged) {
    ASSERT_FALSE(QCoreApplication::instance()->inherits("QGuiApplication"));
    EXPECT_EQ(core->feedStatusText(), QStringLiteral("停止"));
    setFeed(true);
    // The messages must wait for this state: before it there is no connection to send them over.
    ASSERT_TRUE(waitUntil([this] { return core->feedStatusText() == QStringLiteral("接続中"); }));
    // The warning is first in the list, so it is sent[0] below and the information sent[1].
    ASSERT_EQ(p2p.send({warning(), information()}), 1);
    ASSERT_TRUE(waitUntil([this] { return posts().size() == 2 && !core->busy(); }));

    const QList<QJsonObject> sent = posts();
    const QString eew = sent[0][QStringLiteral("status")].toString();
    EXPECT_TRUE(eew.startsWith(QStringLiteral("[緊急地震速報]"))) << eew.toStdString();
    EXPECT_TRUE(eew.contains(QStringLiteral("宗谷地方北部")));
    const QString info = sent[1][QStringLiteral("status")].toString();
    EXPECT_TRUE(info.startsWith(QStringLiteral("[地震情報]震源・震度に関する情報")))
        << info.toStdString();
    EXPECT_TRUE(info.endsWith(QStringLiteral("出典: 気象庁")));
    // Thread=1: the information answers the warning's tweet.
    EXPECT_EQ(sent[1][QStringLiteral("reply_to")].toString(), QStringLiteral("1"));

    // No window: the core logs the posts as the window did.
    const QStringList infoLines = appDir.infoLogLines();
    const QStringList postLines = infoLines.filter(QStringLiteral("-Info: PostTweet"));
    ASSERT_EQ(postLines.size(), 2) << infoLines.join(QLatin1Char('\n')).toStdString();
    for (const QString &line : postLines)
        EXPECT_TRUE(line.endsWith(QStringLiteral(":OK"))) << line.toStdString();
    // One line for one connection; a reconnection in between would have added another.
    EXPECT_EQ(infoLines.filter(QStringLiteral("-P2PQuake.Connection:接続しました: wss://")).size(),
              1);
    EXPECT_TRUE(appDir.errorLogLines().isEmpty());

    // Another setting keeps the connection; turning the feed off ends it.
    ZentrelSettings s = core->settings().settings();
    s.options.thread = false;
    core->settings().setSettings(s);
    // Lets anything the change has queued run, so that a reconnection would show in the count
    // below.
    QCoreApplication::processEvents();
    // Counts the connections accepted so far, so 1 means that the first is still the only one.
    EXPECT_EQ(p2p.state()[QStringLiteral("accepted")].toInt(), 1);
    setFeed(false);
    EXPECT_EQ(core->feedStatusText(), QStringLiteral("停止"));
    EXPECT_TRUE(waitUntil([this] { return p2p.connections() == 0; }));
}

TEST_F(CoreFeedTest, AShutDownCoreKeepsTheFeedOffWhateverTheSettingsSay) {
    core->shutDown();
    setFeed(true);
    EXPECT_EQ(core->feedStatusText(), QStringLiteral("停止"));
    // Gives a start that was merely queued the chance to happen; without this the 0 below would
    // prove little.
    QCoreApplication::processEvents();
    EXPECT_EQ(p2p.state()[QStringLiteral("accepted")].toInt(), 0);
}

} // namespace
