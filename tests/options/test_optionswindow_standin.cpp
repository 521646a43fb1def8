// The options window against the Twitter API stand-in over real HTTPS on
// loopback: the PIN flow through the wizard, posting by hand, the start-up
// check and the queued records posted tick by tick.
#include "optionswindowfixture.h"

#include "common/cipher.h"
#include "compose/defaults.h"
#include "settings/optionssettings.h"
#include "support/apistandin.h"
#include "support/controlnames.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

namespace {

QString path(const QJsonObject &request) {
    return request[QStringLiteral("path")].toString();
}
QString status(const QJsonObject &request) {
    return request[QStringLiteral("status")].toString();
}
// Yields an empty string for a request without media, because a missing object reads as an empty
// one.
QString mediaName(const QJsonObject &request) {
    return request[QStringLiteral("media")].toObject()[QStringLiteral("name")].toString();
}

// Replaces all that stands before the first comma and keeps the rest with its comma: "7,a,b" with
// kind "1" becomes "1,a,b".
QString withKind(const QString &record, const QString &kind) {
    return kind + record.mid(record.indexOf(QLatin1Char(',')));
}

// Runs the window against a local HTTPS server that records each request. coreEnvironment() points
// the client at it, createAuthorized() starts with a stored token pair, and runToStep3() with
// enterPin() walks the wizard from an unauthorized start. Tests then compare the recorded requests
// with the panel, the logs and the settings file.
class StandinWindowTest : public OptionsWindowFixture {
protected:
    explicit StandinWindowTest(const ApiStandin::Options &options = {}) : standin(options) {}

    // Reads consumerKey and timeoutMs when the core is set up, so a derived fixture can still
    // change them in its constructor.
    CoreEnvironment coreEnvironment() override {
        CoreEnvironment env = OptionsWindowFixture::coreEnvironment();
        env.twitter.apiHost = standin.host();
        env.twitter.apiHostV2 = standin.host();
        env.twitter.webHost = standin.host();
        env.twitter.caFile = standin.caFile();
        env.twitter.timeoutMs = timeoutMs;
        // Stands in for the browser: it notes the address and reports success. It captures the
        // fixture, so it may only be called while the fixture lives.
        env.twitter.urlOpener = [this](const QString &url) {
            openedUrls << url;
            return true;
        };
        env.consumerKey = consumerKey;
        // The environment expects the consumer secret enciphered, unlike the key above it.
        env.consumerSecretEnciphered = EncryptText(ApiStandin::ConsumerSecret);
        return env;
    }

    // A settings file holding the stand-in's token pair, and the picture the
    // sample records name.
    // These tests look at Twitter 1.1's requests unless apiSection says otherwise.
    void createAuthorized(const QByteArray &more = {},
                          const QByteArray &apiSection = "[Twitter]\nApi=1.1\n") {
        // The three parts are joined without separators. Keys in "more" without a section header
        // fall into the section the first part ends in, and "more" has to end with a line break,
        // or the [Twitter] header would run into its last line.
        writeSettings(ApiStandin::authorizedMainFormSection().toUtf8() + more + apiSection);
        QDir(appDir.path()).mkdir(QStringLiteral("UpImages"));
        // The picture has to lie in UpImages under the name in the sample records, from which
        // their posts take it.
        QFile picture(appDir.file(QStringLiteral("UpImages/Img0001.png")));
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        // These bytes are no real PNG. The tests compare the name sent, not the picture.
        picture.write(QByteArray(300, 'p'));
        picture.close();
        create();
    }

    // The enabled state of the three step buttons and the manual post button, in that order. The
    // defaulted comparison lets a test check all four at once, so a button enabled by mistake is
    // noticed too.
    struct Wizard {
        bool step1, step2, step3, post;
        friend bool operator==(const Wizard &, const Wizard &) = default;
    };
    Wizard wizard() const {
        return {enabled(Control::StepOne), enabled(Control::StepTwo), enabled(Control::StepThree),
                enabled(Control::ManualPost)};
    }

    // Needs a fresh, unauthorized window. Each step disables its own button and enables the next.
    // It expects exactly one opened address, so it can run only once per test.
    void runToStep3() {
        click(Control::StepOne);
        ASSERT_EQ(wizard(), (Wizard{false, true, false, false}));
        click(Control::StepTwo);
        ASSERT_EQ(wizard(), (Wizard{false, false, true, false}));
        ASSERT_EQ(openedUrls.size(), 1);
    }
    void enterPin(const QString &pin) {
        find<QLineEdit>(Control::Pin)->setText(pin);
        click(Control::StepThree);
    }

    void expectAllVerified() const {
        for (const QJsonObject &r : standin.requests())
            EXPECT_TRUE(r[QStringLiteral("verified")].toBool())
                << path(r).toStdString() << ": "
                << r[QStringLiteral("reason")].toString().toStdString();
    }

    // Built from the options given to the constructor, and ready before create() asks for its host
    // and authority file.
    ApiStandin standin;
    QStringList openedUrls;
    QString consumerKey = ApiStandin::ConsumerKey;
    int timeoutMs = TwitterConfig::DefaultTimeoutMs;
};

// ---- The wizard ----------------------------------------------------------------

TEST_F(StandinWindowTest, ThePinFlowFillsTheTokenBoxesAndEnablesPostingByHand) {
    create();
    ASSERT_EQ(wizard(), (Wizard{true, false, false, false}));
    runToStep3();
    EXPECT_TRUE(openedUrls[0].startsWith(QStringLiteral("https://") + standin.host() +
                                         QStringLiteral("/oauth/authorize?oauth_token=")));

    enterPin(QString()); // no PIN: nothing happens
    EXPECT_EQ(wizard(), (Wizard{false, false, true, false}));
    // Still only the request for the temporary token from step 1: step 2 just opens an address,
    // and the empty PIN sends nothing.
    EXPECT_EQ(standin.requests().size(), 1);

    // The PIN belongs to the token in the opened address, so it has to be looked up from that
    // address.
    enterPin(standin.pinFromAuthorizePage(openedUrls[0]));
    EXPECT_EQ(wizard(), (Wizard{false, false, false, true}));
    EXPECT_EQ(text(Control::AccessTokenBox), ApiStandin::AccessToken);
    EXPECT_EQ(text(Control::AccessTokenSecretBox), ApiStandin::AccessTokenSecret);
    // Automatic posting starts with the next start only.
    EXPECT_FALSE(core->automaticPostingOn());
    const QStringList panel = panelLines();
    // The first line reports step 1 and the last one step 3. The line between them is counted but
    // not compared.
    ASSERT_EQ(panel.size(), 3);
    EXPECT_TRUE(panel[0].endsWith(QStringLiteral(": Info: GetRequestToken: OK")));
    EXPECT_TRUE(panel[2].endsWith(QStringLiteral(": Info: GetAccessToken: OK")));
    expectAllVerified();

    // The orderly end writes the settings file, which has to hold the new token as plain text and
    // the secret enciphered.
    destroy();
    EXPECT_TRUE(
        settingsText().contains(QStringLiteral("\nAccessToken=") + ApiStandin::AccessToken));
    EXPECT_TRUE(settingsText().contains(QStringLiteral("\nAccessTokenSecret=") +
                                        EncryptText(ApiStandin::AccessTokenSecret)));
}

class FixedPinWindowTest : public StandinWindowTest {
protected:
    FixedPinWindowTest() : StandinWindowTest(options()) {}
    // Static because it runs before the base class is constructed. The fixed PIN lets a test enter
    // a wrong one and then the right one without reading the page.
    static ApiStandin::Options options() {
        ApiStandin::Options o;
        o.pin = QStringLiteral("7654321");
        return o;
    }
};

TEST_F(FixedPinWindowTest, AWrongPinCanBeCorrectedWithoutARestart) {
    create();
    runToStep3();
    enterPin(QStringLiteral("1111111"));
    // After the refusal both ways are open: step 3 for another try and step 1 for a new start.
    EXPECT_EQ(wizard(), (Wizard{true, false, true, false}));
    EXPECT_TRUE(text(Control::AccessTokenBox).isEmpty());
    ASSERT_EQ(appDir.errorLogLines().size(), 1);
    EXPECT_TRUE(appDir.errorLogLines()[0].endsWith(
        QStringLiteral("-GetAccessToken:HTTP/1.1 401 Unauthorized")));

    // No click on step 1 or 2 in between, so the temporary token from the first try has to remain
    // usable after a wrong PIN.
    enterPin(QStringLiteral("7654321"));
    EXPECT_EQ(wizard(), (Wizard{false, false, false, true}));
    EXPECT_EQ(text(Control::AccessTokenBox), ApiStandin::AccessToken);
}

TEST_F(FixedPinWindowTest, AfterAFailedStepTheFlowCanStartOver) {
    create();
    runToStep3();
    enterPin(QStringLiteral("1111111"));
    click(Control::StepOne);
    // Starting over closes step 3 again until step 2 has opened the new address.
    EXPECT_EQ(wizard(), (Wizard{false, true, false, false}));
    // Clicked directly instead of through runToStep3(), which would fail on the second opened
    // address.
    click(Control::StepTwo);
    enterPin(QStringLiteral("7654321"));
    EXPECT_EQ(wizard(), (Wizard{false, false, false, true}));
    expectAllVerified();
}

// The pair that step 3 brings is in the settings file at once, so a crash or
// a kill before the orderly end does not lose it. A failed step writes nothing.
TEST_F(FixedPinWindowTest, TheNewTokenPairReachesTheFileAtOnce) {
    create();
    // EEW posting is on by default, so this click turns it off in the window while the file does
    // not exist yet. It serves below as the sign that the whole window was saved.
    find<QAbstractButton>(Control::EEWEnabled)->click(); // a change made before step 3
    runToStep3();
    // The order matters: the wrong PIN must run while there is still no file, since the right one
    // creates it.
    struct Case {
        const char *pin;
        bool stored;
    } cases[] = {{"1111111", false}, {"7654321", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pin);
        enterPin(QString::fromLatin1(c.pin));
        // Read anew on each pass. While the file is missing, reading it gives the default
        // settings, with an empty token pair.
        const IniFile onDisk(appDir.file(QStringLiteral("Zentrel.ini")));
        const OptionsSettings stored = ReadOptionsSettings(onDisk);
        EXPECT_EQ(QFile::exists(appDir.file(QStringLiteral("Zentrel.ini"))), c.stored);
        EXPECT_EQ(stored.accessToken, c.stored ? ApiStandin::AccessToken : QString());
        EXPECT_EQ(stored.accessTokenSecret, c.stored ? ApiStandin::AccessTokenSecret : QString());
        // The whole window is written, as at the orderly end.
        EXPECT_EQ(stored.eewEnabled, !c.stored);
    }
    // The orderly end still writes the same pair.
    destroy();
    EXPECT_EQ(ReadOptionsSettings(IniFile(appDir.file(QStringLiteral("Zentrel.ini")))).accessToken,
              ApiStandin::AccessToken);
}

class NoConsumerKeyTest : public StandinWindowTest {
protected:
    // Clears the key before create() takes it over, as in a build without one.
    NoConsumerKeyTest() { consumerKey.clear(); }
};

TEST_F(NoConsumerKeyTest, StepOneSaysWhatIsMissingInsteadOfAskingInVain) {
    create();
    click(Control::StepOne);
    // The missing key has to be noticed before anything is sent.
    EXPECT_TRUE(standin.requests().isEmpty());
    ASSERT_EQ(panelLines().size(), 1);
    EXPECT_TRUE(panelLines()[0].startsWith(QStringLiteral("2014/04/13 22:55:00 - Error: ")));
    EXPECT_TRUE(panelLines()[0].contains(QStringLiteral("ZENTREL_CONSUMER_KEY")));
    // The wizard stays at its first step, so the button can be used again.
    EXPECT_EQ(wizard(), (Wizard{true, false, false, false}));
    ASSERT_EQ(appDir.errorLogLines().size(), 1);
    EXPECT_TRUE(appDir.errorLogLines()[0].contains(QStringLiteral("-TOptionsForm.Button9Click:")));
}

// ---- A stored token pair -------------------------------------------------------

TEST_F(StandinWindowTest, AStoredPairAuthorizesAndTheStartupCheckShowsTheConfiguration) {
    createAuthorized();
    // With a stored pair the wizard is over from the start: no step is open, and only posting by
    // hand is enabled.
    EXPECT_EQ(wizard(), (Wizard{false, false, false, true}));
    EXPECT_FALSE(enabled(Control::FetchTokens));
    // Called directly instead of waiting for the timer. The answer is in the panel when the call
    // returns.
    form->onStartupCheckTimer();
    ASSERT_EQ(standin.requests().size(), 1);
    EXPECT_EQ(path(standin.requests()[0]), QStringLiteral("/1.1/help/configuration.json"));
    const QString panel = panelLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(panel.contains(QStringLiteral("characters_reserved_per_media")));
    // The start-up check shows the answer but not the report of the call, which the button in the
    // next test does show. The info log stays empty as well.
    EXPECT_FALSE(panel.contains(QStringLiteral("GetConfiguration")));
    EXPECT_TRUE(appDir.infoLogLines().isEmpty());
}

TEST_F(StandinWindowTest, TheConfigurationButtonFramesTheAnswer) {
    createAuthorized();
    click(Control::ShowConfiguration);
    const QStringList panel = panelLines();
    // A blank line, the heading, the report, at least one line of the answer and a closing blank
    // line make five.
    ASSERT_GE(panel.size(), 5);
    EXPECT_EQ(panel[0], QString());
    EXPECT_EQ(panel[1], QStringLiteral("-------- Configuration --------"));
    EXPECT_TRUE(panel[2].endsWith(QStringLiteral(": Info: GetConfiguration: OK")));
    EXPECT_TRUE(panel[3].contains(QStringLiteral("characters_reserved_per_media")));
    EXPECT_EQ(panel.last(), QString());
}

TEST_F(StandinWindowTest, ManualPostsOf139And140UnitsTakeTheFormAndTheMultipartBody) {
    createAuthorized();
    auto *memo = find<QPlainTextEdit>(Control::ManualText);
    // 139 units are the longest text that still goes out as a form body.
    const QString short139(139, QChar(0x3042));
    memo->setPlainText(short139);
    click(Control::ManualPost);
    // 69 + 2 + 69 = 140 units, because the line break counts as two. This is the shortest length
    // that takes the multipart body.
    memo->setPlainText(QString(69, QLatin1Char('a')) + QLatin1Char('\n') +
                       QString(69, QLatin1Char('b')));
    click(Control::ManualPost);
    // The clicks only start the posts, so the recorded requests may be read after this wait and
    // not before.
    ASSERT_TRUE(waitForPosts());

    const QList<QJsonObject> requests = standin.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(path(requests[0]), QStringLiteral("/1.1/statuses/update.json"));
    EXPECT_EQ(status(requests[0]), short139);
    EXPECT_FALSE(requests[0][QStringLiteral("form_body")].isNull());
    EXPECT_EQ(path(requests[1]), QStringLiteral("/1.1/statuses/update.json"));
    EXPECT_TRUE(requests[1][QStringLiteral("form_body")].isNull());
    EXPECT_FALSE(requests[1][QStringLiteral("parts")].isNull());
    // 140 rather than 139 shows that the line break arrived as two characters.
    EXPECT_EQ(status(requests[1]).size(), 140);
    // Posting leaves the text in the box; only the clear button empties it.
    EXPECT_FALSE(memo->toPlainText().isEmpty());
    expectAllVerified();
}

// An empty box sends nothing: the service would refuse it in a way that reads
// as a lost authorization. The panel says why nothing happened.
TEST_F(StandinWindowTest, AnEmptyManualPostSendsNothingAndThePanelSaysSo) {
    createAuthorized();
    auto *memo = find<QPlainTextEdit>(Control::ManualText);
    click(Control::ManualPost);
    EXPECT_TRUE(standin.requests().isEmpty());
    ASSERT_EQ(panelLines().size(), 1);
    EXPECT_TRUE(panelLines()[0].endsWith(QStringLiteral(" - 投稿する文字がありません")))
        << panelLines()[0].toStdString();
    // An empty box is a notice to the user and not an error, so it must not reach the error log.
    EXPECT_TRUE(appDir.errorLogLines().isEmpty());

    memo->setPlainText(QStringLiteral(" "));
    click(Control::ManualPost);
    ASSERT_TRUE(waitForPosts());
    ASSERT_EQ(standin.requests().size(), 1); // a blank is text: it goes out as before
    EXPECT_EQ(status(standin.requests()[0]), QStringLiteral(" "));
}

// ---- Dispatch -------------------------------------------------------------------

TEST_F(StandinWindowTest, QueuedRecordsArePostedInOrder) {
    // KMM posting is off by default and has to be switched on, or the first record would not be
    // posted.
    createAuthorized("[Contents]\nKMMEnabled=1\n");
    core->enqueueRecord(KMMSampleRecord());
    // Kind 1 in place of the sample's own kind gives the post the heading for a drill, as the
    // second prefix below shows.
    core->enqueueRecord(withKind(EEWSampleRecord(), QStringLiteral("1")));
    core->enqueueRecord(QStringLiteral("X,1,2"));
    core->enqueueRecord(QStringLiteral("7,whatever"));
    core->enqueueRecord(EEWSampleRecord());

    // "X" is logged and dropped, kind 7 taken without a trace.
    ASSERT_TRUE(waitForPosts());
    // The order of the requests alone is not enough for this test: the panel has to hold a success
    // report for each of the three posts as well.
    ASSERT_TRUE(waitUntil([this] {
        return panelLines().filter(QStringLiteral("Info: PostTweet/Media: OK")).size() == 3;
    }));

    const QList<QJsonObject> requests = standin.requests();
    ASSERT_EQ(requests.size(), 3);
    // One beginning per expected post, in the order of queueing. The two dropped records lie
    // between the second and the third, so they must not stop the queue.
    const QStringList prefixes = {QStringLiteral("[強震モニタ監視]22:55:00現在\r\n第1報"),
                                  QStringLiteral("【訓練】[緊急地震速報]22:55:00現在\r\n第7報"),
                                  QStringLiteral("[緊急地震速報]22:55:00現在\r\n第7報")};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(path(requests[i]), QStringLiteral("/1.1/statuses/update_with_media.json"));
        EXPECT_TRUE(status(requests[i]).startsWith(prefixes[i]));
        EXPECT_EQ(mediaName(requests[i]), QStringLiteral("Img0001.png"));
    }
    EXPECT_TRUE(status(requests[2]).endsWith(QStringLiteral("予想\uFF1A1.8\u3000到達\u3000-")));
    expectAllVerified();

    const QStringList errors = appDir.errorLogLines();
    // Only "X" is logged, because its kind is not a number. Kind 7 leaves no line.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].endsWith(
        QStringLiteral("-TOptionsForm.MakeList.Timer1Timer:''X'' は整数ではありません")));
    EXPECT_EQ(panelLines().filter(QStringLiteral("Info: PostTweet/Media: OK")).size(), 3);
}

TEST_F(StandinWindowTest, ASampleBelowTheIntensityThresholdIsNotPosted) {
    // The user's own threshold of 4 applies only with the conditions on and Vorlane's set off, so
    // all three keys are needed.
    createAuthorized("ConEnabled=1\nUseVorlaneCondition=0\nConShindoValue=4\n");
    core->enqueueRecord(EEWSampleRecord());
    // Checked without waiting: the record has already been taken from the queue and rejected, and
    // no post is under way.
    EXPECT_EQ(core->queuedRecordCount(), 0);
    EXPECT_FALSE(core->busy());
    EXPECT_TRUE(standin.requests().isEmpty());
    EXPECT_TRUE(appDir.errorLogLines().isEmpty());
}

TEST_F(StandinWindowTest, ARecordDispatchedWhileTheExampleIsOpenIsPosted) {
    createAuthorized();
    // The callback queues a record while the example is on display, so dispatch has to go on
    // during that time.
    const std::optional<QString> shown =
        exampleOf(Control::EEWExample, [this] { core->enqueueRecord(EEWSampleRecord()); });
    // Without a displayed example there is no text, and the comparison below would read an empty
    // optional.
    ASSERT_TRUE(shown);
    ASSERT_TRUE(waitForPosts());
    EXPECT_TRUE(shown->startsWith(QStringLiteral("[緊急地震速報]22:55:00現在")));
    const QList<QJsonObject> requests = standin.requests();
    ASSERT_EQ(requests.size(), 1);
    // The example and the post start alike, so showing the one did not disturb the text or the
    // picture of the other.
    EXPECT_TRUE(status(requests[0]).startsWith(QStringLiteral("[緊急地震速報]22:55:00現在")));
    EXPECT_EQ(mediaName(requests[0]), QStringLiteral("Img0001.png"));
}

// ---- A stalled post -------------------------------------------------------------

class StalledPostTest : public StandinWindowTest {
protected:
    // The stalled call ends when the client gives up.
    StalledPostTest() { timeoutMs = 1500; }
};

TEST_F(StalledPostTest, AStalledPostHoldsBackOnlyTheNextPostAndTheWindowGoesOn) {
    createAuthorized();
    find<QPlainTextEdit>(Control::ManualText)->setPlainText(QStringLiteral("by hand"));
    // Queued before the click, so that the manual post is the request that meets the stall.
    standin.queueFaults({QStringLiteral("stall")});
    click(Control::ManualPost);
    // Has to wait behind the manual post, since posts go out one after the other.
    core->enqueueRecord(EEWSampleRecord());
    // Waits until the stalled request has arrived. Otherwise the configuration request below could
    // come first and take the fault in its place.
    ASSERT_TRUE(waitUntil([this] { return standin.requests().size() == 1; }));
    EXPECT_TRUE(core->busy());

    // The window's own calls are not held back by the stalled post.
    click(Control::ShowConfiguration);
    // The answer is there as soon as the click returns, while the manual post is still hanging.
    EXPECT_TRUE(panelLines()
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("characters_reserved_per_media")));
    // The stalled post and the configuration request; the queued record is not among them yet.
    ASSERT_EQ(standin.requests().size(), 2);
    EXPECT_TRUE(core->busy()) << "the manual post still waits for its time-out";

    ASSERT_TRUE(waitForPosts());
    const QList<QJsonObject> requests = standin.requests();
    // The record went out third, after the manual post had timed out. The failed post is not sent
    // again, which would make a fourth request.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(status(requests[0]), QStringLiteral("by hand"));
    EXPECT_EQ(path(requests[1]), QStringLiteral("/1.1/help/configuration.json"));
    EXPECT_TRUE(status(requests[2]).startsWith(QStringLiteral("[緊急地震速報]")));
    // The time-out is logged exactly once, under the name of the failed call.
    EXPECT_EQ(appDir.errorLogLines().filter(QStringLiteral("-PostTweet:Read timed out.")).size(),
              1);
}

} // namespace

namespace {

TEST_F(StandinWindowTest, ChoosingXApiV2TakesEffectAtOnceAndIsKept) {
    createAuthorized();
    auto *choice = find<QComboBox>(Control::ApiChoice);
    // createAuthorized() writes Api=1.1 by default, so the change below is a real one.
    ASSERT_EQ(choice->currentText(), QStringLiteral("Twitter API 1.1"));
    choice->setFocus();
    // A key press changes the choice the way a user does, so the window's own handling of it runs.
    QTest::keyClick(choice, Qt::Key_Down);
    ASSERT_EQ(choice->currentText(), QStringLiteral("X API v2"));

    // No restart in between: this very next call already has to use the new interface.
    click(Control::ShowConfiguration);
    EXPECT_TRUE(panelLines().contains(QStringLiteral("Zentrel Stand-in (@zentrel_standin)")));
    core->enqueueRecord(EEWSampleRecord());
    ASSERT_TRUE(waitForPosts());
    QStringList paths;
    for (const QJsonObject &r : standin.requests())
        paths << path(r);
    // The first path comes from the configuration button. The other three belong to the one
    // record: its picture is uploaded, then described, and only then named in the post.
    EXPECT_EQ(paths,
              (QStringList{"/2/users/me", "/2/media/upload", "/2/media/metadata", "/2/tweets"}));
    expectAllVerified();

    restart();
    EXPECT_TRUE(settingsText().contains(QStringLiteral("[Twitter]\nApi=2")))
        << settingsText().toStdString();
    // Looked up again, because the pointer from before belongs to the window that the restart
    // replaced.
    EXPECT_EQ(find<QComboBox>(Control::ApiChoice)->currentText(), QStringLiteral("X API v2"));
}

} // namespace
