// The program's parts without a window, with QCoreApplication alone: a
// record line through the engine to the Twitter stand-in's post, and the
// engine and the Twitter client kept in step with the settings.
#include "app/zentrelcore.h"

#include "buildsettings.h"
#include "common/cipher.h"
#include "compose/defaults.h"
#include "platform/inifile.h"
#include "posting/postingengine.h"
#include "support/apistandin.h"
#include "support/scopedvariable.h"
#include "support/tempappdir.h"
#include "twitter/twitterbot.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// A request without this key gives an empty text, so a comparison shows the difference instead of
// stopping.
QString path(const QJsonObject &request) {
    return request[QStringLiteral("path")].toString();
}
QString status(const QJsonObject &request) {
    return request[QStringLiteral("status")].toString();
}

class CoreTest : public ::testing::Test {
protected:
    // The settings file, and the picture the sample records name.
    void create(const QByteArray &settingsFile) {
        QFile file(appDir.file(QStringLiteral("Zentrel.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(settingsFile);
        // Closing writes out what QFile still buffers, before IniFile is given the same path
        // below.
        file.close();
        QDir(appDir.path()).mkdir(QStringLiteral("UpImages"));
        QFile picture(appDir.file(QStringLiteral("UpImages/Img0001.png")));
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        // The bytes are no real image; the tests look only at the calls that carry the picture.
        picture.write(QByteArray(300, 'p'));
        picture.close();

        CoreEnvironment env;
        // The posts take their time from this clock, which is why the expected texts can say
        // 22:55:00.
        env.clock = &clock;
        env.currentAreaCode = [] { return 350; };
        env.twitter.apiHost = env.twitter.apiHostV2 = env.twitter.webHost = standin.host();
        env.twitter.caFile = standin.caFile();
        env.consumerKey = ApiStandin::ConsumerKey;
        env.consumerSecretEnciphered = EncryptText(ApiStandin::ConsumerSecret);
        ini = std::make_unique<IniFile>(appDir.file(QStringLiteral("Zentrel.ini")));
        core = std::make_unique<ZentrelCore>(ini.get(), env);
    }
    // The text in more follows the authorized section directly: plain keys continue that section,
    // a header starts a new one. It must end with a newline, because "[Twitter]" is appended
    // straight after it.
    void createAuthorized(const QByteArray &more = {}) {
        create(ApiStandin::authorizedMainFormSection().toUtf8() + more + "[Twitter]\nApi=1.1\n");
    }

    // Runs the event loop by hand until the queue is empty and the core is not busy. Both are
    // asked because a record leaves the queue before its post is finished. False means that ms ran
    // out first.
    bool waitForPosts(int ms = 10000) const {
        QElapsedTimer timer;
        timer.start();
        auto idle = [this] { return core->queuedRecordCount() == 0 && !core->busy(); };
        while (!idle() && timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Asked once more, so that work finished in the last round still counts.
        return idle();
    }
    QStringList paths() const {
        QStringList result;
        for (const QJsonObject &r : standin.requests())
            result << path(r);
        return result;
    }
    SettingsStore &settings() const { return core->settings(); }
    // Copies the settings in force, edits the options and hands the whole set back, so that
    // whatever edit leaves alone keeps its value.
    void change(const std::function<void(OptionsSettings &)> &edit) const {
        ZentrelSettings s = settings().settings();
        edit(s.options);
        settings().setSettings(s);
    }

    // Members are destroyed in reverse order, so the core goes first, while the IniFile and the
    // clock it was given pointers to still exist. Keep core last.
    TempAppDir appDir;
    FixedClock clock{QDateTime(QDate(2014, 4, 13), QTime(22, 55, 0))};
    ApiStandin standin;
    std::unique_ptr<IniFile> ini;
    std::unique_ptr<ZentrelCore> core;
};

TEST_F(CoreTest, RecordLinesArePostedInOrderWithoutAnyWindow) {
    // Asks by class name, so the test needs no header of Qt's GUI module.
    ASSERT_FALSE(QCoreApplication::instance()->inherits("QGuiApplication"));
    createAuthorized("[Contents]\nKMMEnabled=1\n");
    EXPECT_TRUE(core->automaticPostingOn());
    core->enqueueRecord(KMMSampleRecord());
    // Between the two samples stand two lines that post nothing: "X" is not an integer and leaves
    // the one error line checked below, 7 is passed over without one. Four records thus give two
    // requests.
    core->enqueueRecord(QStringLiteral("X,1,2"));
    core->enqueueRecord(QStringLiteral("7,whatever"));
    core->enqueueRecord(EEWSampleRecord());
    ASSERT_TRUE(waitForPosts());

    const QList<QJsonObject> requests = standin.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(status(requests[0]).startsWith(QStringLiteral("[強震モニタ監視]22:55:00現在")));
    EXPECT_TRUE(status(requests[1]).startsWith(QStringLiteral("[緊急地震速報]22:55:00現在")));
    for (const QJsonObject &r : requests) {
        // The sample records name a picture, hence the media path and not the plain one.
        EXPECT_EQ(path(r), QStringLiteral("/1.1/statuses/update_with_media.json"));
        EXPECT_TRUE(r[QStringLiteral("verified")].toBool());
    }
    const QStringList errors = appDir.errorLogLines();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].endsWith(
        QStringLiteral("-TOptionsForm.MakeList.Timer1Timer:''X'' は整数ではありません")));
}

TEST_F(CoreTest, AFailingErrorLogDoesNotStopTheDispatch) {
    createAuthorized();
    // A folder where the error log should be: every write to it fails.
    ASSERT_TRUE(QDir(appDir.path()).mkdir(QStringLiteral("ZentrelError.log")));
    // "X" is no integer, so this record has something to report to the log that cannot be written.
    core->enqueueRecord(QStringLiteral("X,1"));
    core->enqueueRecord(QStringLiteral("7,1"));
    // Read before the event loop runs: of the two records the first was taken inside
    // enqueueRecord, leaving 2 - 1 = 1.
    EXPECT_EQ(core->queuedRecordCount(), 1) << "the first one went at once";
    EXPECT_TRUE(waitForPosts());
}

// What the options window or Vorlane's popup message hands the settings
// reaches the next record at once.
TEST_F(CoreTest, TheEngineAndTheClientFollowTheSettings) {
    // The own set lets every magnitude through.
    createAuthorized("ConEnabled=1\nUseVorlaneCondition=0\nMagEnabled=1\nConMagValue=0\n"
                     "ShindoEnabled=0\n");
    // The file says Api=1.1, so only the change made here can lead to the v2 paths below.
    change([](OptionsSettings &s) { s.twitterApi = TwitterApi::V2; });
    EXPECT_EQ(core->twitterBot()->api(), TwitterApi::V2);
    core->enqueueRecord(EEWSampleRecord());
    ASSERT_TRUE(waitForPosts());
    // One v2 post with a picture takes three calls, which is the unit for the counts that follow:
    // 3 now, 3 while the record is held back, 3 + 3 = 6 at the end.
    EXPECT_EQ(paths(), (QStringList{"/2/media/upload", "/2/media/metadata", "/2/tweets"}));

    // Vorlane's set in force holds the sample back: M9.0 or more.
    change([](OptionsSettings &s) { s.useVorlaneCondition = true; });
    settings().setVorlanePopupSet({false, true, false, 18, 0});
    core->enqueueRecord(EEWSampleRecord());
    ASSERT_TRUE(waitForPosts());
    // The record has left the queue, yet no request was added.
    EXPECT_EQ(standin.requests().size(), 3);

    // The own set is in force again.
    change([](OptionsSettings &s) { s.useVorlaneCondition = false; });
    core->enqueueRecord(EEWSampleRecord());
    ASSERT_TRUE(waitForPosts());
    EXPECT_EQ(standin.requests().size(), 6);
}

// A pair handed over while Zentrel runs ("設定", step 3) serves posts by
// hand at once; records wait for the next start.
TEST_F(CoreTest, WithoutAStoredPairRecordsAreNotPosted) {
    // An empty settings file, so the core starts without a pair.
    create({});
    EXPECT_FALSE(core->automaticPostingOn());
    EXPECT_EQ(core->twitterBot()->OAuthStep(), osStart);
    settings().setTwitterTokensInForce({ApiStandin::AccessToken, ApiStandin::AccessTokenSecret});
    EXPECT_EQ(core->twitterBot()->OAuthStep(), osAuthorized);
    EXPECT_EQ(core->twitterBot()->AccessToken(), ApiStandin::AccessToken);

    // The record goes in ahead of the manual post; the single request found below must therefore
    // be the manual one, and the record was not merely late.
    core->enqueueRecord(EEWSampleRecord());
    core->engine()->postManual(QStringLiteral("by hand"));
    ASSERT_TRUE(waitForPosts());
    // Still off although a pair is in force by now: having a pair and posting automatically are
    // separate states.
    EXPECT_FALSE(core->automaticPostingOn());
    ASSERT_EQ(standin.requests().size(), 1);
    EXPECT_EQ(status(standin.requests()[0]), QStringLiteral("by hand"));
}

TEST(CoreEnvironmentTest, TheEnvironmentOverridesTheBuildSettings) {
    // Taken before the variables are set, so it shows the build's own values. This expects that
    // the test run was not started with these variables.
    const CoreEnvironment built = CoreEnvironment::production();
    EXPECT_EQ(built.consumerKey, QString::fromUtf8(BuildSettings::ConsumerKey));
    EXPECT_TRUE(bool(built.twitter.urlOpener));
    EXPECT_EQ(built.clock, &Clock::system());

    // The objects need names: a temporary would be destroyed at the end of its own line, while
    // these last until the test ends, past the second call of production().
    ScopedVariable key("ZENTREL_CONSUMER_KEY", "key-from-env");
    ScopedVariable secret("ZENTREL_CONSUMER_SECRET", "c2VjcmV0");
    ScopedVariable host("ZENTREL_API_HOST", "127.0.0.1:8443");
    const CoreEnvironment env = CoreEnvironment::production();
    EXPECT_EQ(env.consumerKey, QStringLiteral("key-from-env"));
    // The text arrives as it was set, still in its enciphered form.
    EXPECT_EQ(env.consumerSecretEnciphered, QStringLiteral("c2VjcmV0"));
    EXPECT_EQ(env.twitter.apiHost, QStringLiteral("127.0.0.1:8443"));
}

// The access log's one switch: off unless ZENTREL_ACCESS_LOG is 1.
TEST(CoreEnvironmentTest, TheAccessLogIsOnOnlyWhenTheVariableSaysSo) {
    EXPECT_FALSE(CoreEnvironment::production().accessLog);
    // The first pair fixes the element type as const char * and bool, and the others take it.
    // "yes" is in the list to show that only the exact text "1" switches the log on.
    for (const auto &[value, on] : {std::pair{"1", true}, {"0", false}, {"yes", false}}) {
        ScopedVariable log("ZENTREL_ACCESS_LOG", value);
        EXPECT_EQ(CoreEnvironment::production().accessLog, on) << value;
    }
}

} // namespace
