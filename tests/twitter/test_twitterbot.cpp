// TTwitterBot against the API stand-in over real HTTPS on loopback.
#include "twitter/twitterbot.h"
#include "twitter/xanswers.h"

#include "common/logplaces.h"
#include "support/apistandin.h"
#include "support/cleanline.h"
#include "support/otheruser.h"
#include "support/tempappdir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

// Runs TTwitterBot against ApiStandin, a local HTTPS server that records each request as JSON and
// plays faults queued beforehand. A test looks at three sides of a call: the returned text, the
// lines the client reported, and the records of what reached the server. The PIN flow has to go in
// order, GetRequestToken, RequestVerifier, GetAccessToken, while most other tests skip it with
// authorizedBot. A queued fault waits for the next exchange, so it is queued right before the call
// that shall meet it. Derived fixtures start the server with other options.
const QString Ok = QStringLiteral("OK");
// Long enough for any answer on loopback, short enough for stalls to end soon.
constexpr int ShortTimeoutMs = 2500;

// GoogleTest builds a new fixture for each test, so server, folder and lists start empty. The
// callbacks handed to a client hold a pointer to the fixture; a client must not outlive it.
class TwitterBotTest : public ::testing::Test {
protected:
    explicit TwitterBotTest(const ApiStandin::Options &options = {}) : standin(options) {}

    // The stand-in's hosts and CA, and an opener that records what it was given.
    TwitterConfig standinConfig(int timeoutMs = TwitterConfig::DefaultTimeoutMs) {
        TwitterConfig config;
        config.apiHost = standin.host();
        config.apiHostV2 = standin.host();
        config.webHost = standin.host();
        // Makes the client accept the server's certificate; without this file the handshake fails,
        // as a test below shows.
        config.caFile = standin.caFile();
        config.timeoutMs = timeoutMs;
        // Stands in for the browser. The recorded address is later given to pinFromAuthorizePage,
        // and the returned true tells the client that the page was opened.
        config.urlOpener = [this](const QString &url) {
            openedUrls << url;
            return true;
        };
        return config;
    }

    // Both texts of a report are joined with a bar, so a test can compare title and text, and
    // their order, with one string list.
    std::unique_ptr<TTwitterBot> makeBot(const TwitterConfig &config) {
        return std::make_unique<TTwitterBot>(
            ApiStandin::ConsumerKey, ApiStandin::ConsumerSecret,
            [this](const QString &t1, const QString &t2) { reports << t1 + QLatin1Char('|') + t2; },
            config);
    }

    std::unique_ptr<TTwitterBot> makeBot() { return makeBot(standinConfig()); }

    // Sends nothing: setting both token values is enough to reach osAuthorized, so the server's
    // records begin with the test's own call.
    std::unique_ptr<TTwitterBot> authorizedBot(int timeoutMs = TwitterConfig::DefaultTimeoutMs) {
        auto bot = makeBot(standinConfig(timeoutMs));
        bot->SetAccessToken(ApiStandin::AccessToken, ApiStandin::AccessTokenSecret);
        return bot;
    }

    QJsonObject lastRequest() const {
        const QList<QJsonObject> all = standin.requests();
        // Without a request an empty object comes back. Its fields read as empty strings, so the
        // comparison fails instead of the program, which calling last() on an empty list could
        // bring down.
        return all.isEmpty() ? QJsonObject() : all.last();
    }

    // A PNG header and filler, size bytes in all, in the test's folder.
    QString writePicture(const QString &name, qsizetype size) {
        const QString path = appDir.file(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        // size must be at least 8, the length of the PNG signature: 300 gives these 8 bytes and
        // 292 of filler. The file is closed when the function returns, so the client reads it
        // complete.
        file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(size - 8, 'p'));
        return path;
    }

    // The stand-in's signature check passed for every request it received.
    void expectAllVerified() const {
        // An empty list passes, so this says something only after a test has made a request.
        for (const QJsonObject &r : standin.requests())
            EXPECT_TRUE(r[QStringLiteral("verified")].toBool())
                << r[QStringLiteral("path")].toString().toStdString() << ": "
                << r[QStringLiteral("reason")].toString().toStdString();
    }

    // Members are destroyed in reverse order, so the folder outlives the server.
    TempAppDir appDir;
    ApiStandin standin;
    QStringList reports;
    QStringList openedUrls;
};

// Builds the same form, with the bar, that the callback in makeBot records.
QString report(const char *text1, const QString &text2) {
    return QString::fromUtf8(text1) + QLatin1Char('|') + text2;
}

// ---- PIN flow -----------------------------------------------------------------

TEST_F(TwitterBotTest, PinFlowReachesAuthorizedAndTheNewTokenPosts) {
    auto bot = makeBot();
    bot->GetRequestToken();
    ASSERT_EQ(bot->OAuthStep(), osRequestTokenReceived);
    const QJsonObject tokenRequest = lastRequest();
    EXPECT_EQ(tokenRequest[QStringLiteral("path")].toString(),
              QStringLiteral("/oauth/request_token"));
    // The callback stands first, as the pairs are in order of name; "oob" asks for a PIN instead
    // of a redirect to a page.
    EXPECT_TRUE(
        RecordHeader(tokenRequest, QStringLiteral("Authorization"))
            .startsWith(QStringLiteral("OAuth oauth_callback=\"oob\", oauth_consumer_key=")));
    EXPECT_FALSE(
        tokenRequest[QStringLiteral("oauth")].toObject().contains(QStringLiteral("oauth_token")));

    bot->RequestVerifier();
    ASSERT_EQ(bot->OAuthStep(), osRequestVerifier);
    ASSERT_EQ(openedUrls.size(), 1);
    EXPECT_TRUE(openedUrls[0].startsWith(QStringLiteral("https://") + standin.host() +
                                         QStringLiteral("/oauth/authorize?oauth_token=")));

    // Takes the user's part: opens the recorded address and reads the PIN from the page.
    const QString pin = standin.pinFromAuthorizePage(openedUrls[0]);
    ASSERT_EQ(pin.size(), 7);
    bot->GetAccessToken(pin);
    EXPECT_EQ(bot->OAuthStep(), osAuthorized);
    EXPECT_EQ(bot->AccessToken(), ApiStandin::AccessToken);
    EXPECT_EQ(bot->AccessTokenSecret(), ApiStandin::AccessTokenSecret);
    // The verifier travels in the form body. The check that follows makes sure it is not in the
    // header as well.
    EXPECT_EQ(lastRequest()[QStringLiteral("form_body")].toString(),
              QStringLiteral("oauth_verifier=") + pin);
    EXPECT_FALSE(RecordHeader(lastRequest(), QStringLiteral("Authorization"))
                     .contains(QStringLiteral("verifier")));

    // The post is signed with the token just received, so an answer here and the signature check
    // at the end prove that both halves of the pair were taken.
    EXPECT_FALSE(bot->PostTweet(QStringLiteral("authorized")).isEmpty());
    // The whole list is compared, so a step that reported twice, or reported an extra line, would
    // fail too.
    EXPECT_EQ(reports,
              (QStringList{report("Info: GetRequestToken", Ok), report("Info: RequestVerifier", Ok),
                           report("Info: GetAccessToken", Ok), report("Info: PostTweet", Ok)}));
    expectAllVerified();
}

// Fixes the PIN so that "1234567" is certain to be wrong; a PIN drawn by the server could happen
// to be that one.
class FixedPinTest : public TwitterBotTest {
protected:
    // The base class is built first and needs the options at that moment, so they come from a
    // static function and not from a member.
    FixedPinTest() : TwitterBotTest(options()) {}
    static ApiStandin::Options options() {
        ApiStandin::Options o;
        o.pin = QStringLiteral("7654321");
        return o;
    }
};

TEST_F(FixedPinTest, WrongPinReportsTheStatusLineAndKeepsTheStep) {
    auto bot = makeBot();
    bot->GetRequestToken();
    bot->RequestVerifier();
    // Drops the two Info lines of the steps before, which leaves the list to the failing call.
    reports.clear();
    bot->GetAccessToken(QStringLiteral("1234567"));
    EXPECT_EQ(reports, QStringList{report("Error: GetAccessToken",
                                          QStringLiteral("HTTP/1.1 401 Unauthorized"))});
    // The step does not fall back to the start, so the user can type the PIN again without opening
    // a new page.
    EXPECT_EQ(bot->OAuthStep(), osRequestVerifier);
    EXPECT_TRUE(bot->AccessToken().isEmpty());
    EXPECT_TRUE(bot->AccessTokenSecret().isEmpty());
    // The request token is kept, so the right PIN still works.
    bot->GetAccessToken(QStringLiteral("7654321"));
    EXPECT_EQ(bot->OAuthStep(), osAuthorized);
    expectAllVerified();
}

// A PIN is trimmed of the white space that copying it brings along, and the
// trimmed PIN is both signed and sent; white space inside it stays.
TEST_F(FixedPinTest, WhiteSpaceAroundThePinIsTrimmed) {
    const struct {
        const char *typed;
        bool authorized;
    } cases[] = {
        {"7654321", true},       {" 7654321", true},  {"7654321\n", true}, {"\t7654321 \r\n", true},
        {"\u30007654321", true}, {"7654 321", false}, {"1234567", false},
    };
    // Each case needs a client and a request token of its own, since a right PIN moves the client
    // on to osAuthorized, where a further PIN would not be sent.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        auto bot = makeBot();
        bot->GetRequestToken();
        bot->RequestVerifier();
        bot->GetAccessToken(QString::fromUtf8(c.typed));
        // The table includes U+3000, the full-width space, which trimmed() removes like an ASCII
        // one. "7654 321" keeps its inner space, goes out that way and is refused.
        EXPECT_EQ(bot->OAuthStep(), c.authorized ? osAuthorized : osRequestVerifier);
        EXPECT_EQ(lastRequest()[QStringLiteral("form_body")].toString(),
                  QStringLiteral("oauth_verifier=") + QString::fromUtf8(c.typed).trimmed());
    }
}

TEST_F(TwitterBotTest, TokenAnswerWithoutBothValuesIsNotReportedAndTheStepStays) {
    auto bot = makeBot();
    // A success status whose body holds no token pair.
    standin.queueFaults({QStringLiteral("status:200")});
    bot->GetRequestToken();
    // The answer counts neither as a success nor as a failure to report: the client stays at the
    // start and the list stays empty.
    EXPECT_EQ(bot->OAuthStep(), osStart);
    EXPECT_TRUE(reports.isEmpty());

    // The fault was used up by the first call, so this one gets a real token from the same client.
    bot->GetRequestToken();
    bot->RequestVerifier();
    const QString pin = standin.pinFromAuthorizePage(openedUrls.value(0));
    reports.clear();
    standin.queueFaults({QStringLiteral("status:200")});
    bot->GetAccessToken(pin);
    EXPECT_EQ(bot->OAuthStep(), osRequestVerifier);
    EXPECT_TRUE(bot->AccessToken().isEmpty());
    EXPECT_TRUE(reports.isEmpty());
    // The request token was replaced by the empty answer, so the PIN no longer fits.
    bot->GetAccessToken(pin);
    EXPECT_EQ(reports, QStringList{report("Error: GetAccessToken",
                                          QStringLiteral("HTTP/1.1 401 Unauthorized"))});
}

// An access token pair the settings could not keep (a line break or a NUL
// in the token, a secret of 800 kB) is refused with one line; the step
// stays where it was and no token is taken.
TEST_F(TwitterBotTest, ATokenPairThatCannotBeKeptIsRefused) {
    const struct {
        const char *fault;
        const char *why;
    } cases[] = {
        {"hostile:value-newline",
         "oauth_token in the server's answer cannot be kept (it holds a control character)"},
        {"hostile:value-nul",
         "oauth_token in the server's answer cannot be kept (it holds a control character)"},
        {"hostile:token-huge", "oauth_token_secret in the server's answer cannot be kept (it is "
                               "longer than 8192 characters)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        auto bot = makeBot();
        // The list gathers addresses over all rounds. Cleared here, its first entry is the page of
        // this round's client.
        openedUrls.clear();
        bot->GetRequestToken();
        bot->RequestVerifier();
        const QString pin = standin.pinFromAuthorizePage(openedUrls.value(0));
        reports.clear();
        standin.queueFaults({QString::fromLatin1(c.fault)});
        bot->GetAccessToken(pin);
        // The values are judged before they are taken: the report names the field and the reason,
        // and both token values stay empty afterwards.
        EXPECT_EQ(reports, QStringList{report("Error: GetAccessToken", QString::fromUtf8(c.why))});
        EXPECT_EQ(bot->OAuthStep(), osRequestVerifier);
        EXPECT_TRUE(bot->AccessToken().isEmpty());
        EXPECT_TRUE(bot->AccessTokenSecret().isEmpty());
    }
}

// From osStart neither the second nor the third step may run, so there is no page, no request and
// not even a report.
TEST_F(TwitterBotTest, StepOperationsOutOfTheirStepDoNothing) {
    auto bot = makeBot();
    bot->RequestVerifier();
    bot->GetAccessToken(QStringLiteral("1234567"));
    EXPECT_EQ(bot->OAuthStep(), osStart);
    EXPECT_TRUE(openedUrls.isEmpty());
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_TRUE(standin.requests().isEmpty());
}

TEST_F(TwitterBotTest, OpenerMissingOrFailingIsReportedAndTheStepStays) {
    // One opener is not set at all, the other answers false. The client must check the first
    // before calling it, as calling an empty std::function throws.
    const UrlOpener openers[] = {UrlOpener(), [](const QString &) { return false; }};
    for (const UrlOpener &opener : openers) {
        TwitterConfig config = standinConfig();
        config.urlOpener = opener;
        auto bot = makeBot(config);
        bot->GetRequestToken();
        reports.clear();
        bot->RequestVerifier();
        // Staying at osRequestTokenReceived means RequestVerifier can be called again with the
        // same request token.
        EXPECT_EQ(bot->OAuthStep(), osRequestTokenReceived);
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].startsWith(QStringLiteral("Error: RequestVerifier|")));
    }
}

TEST_F(TwitterBotTest, FailedRequestTokenCallLeavesTheClientAtStartWithoutTokens) {
    // Starts with tokens on purpose; from a client without them the loss could not be seen.
    auto bot = authorizedBot();
    standin.queueFaults({QStringLiteral("status:503")});
    bot->GetRequestToken();
    EXPECT_EQ(bot->OAuthStep(), osStart);
    EXPECT_TRUE(bot->AccessToken().isEmpty());
    EXPECT_TRUE(bot->AccessTokenSecret().isEmpty());
    EXPECT_EQ(reports, QStringList{report("Error: GetRequestToken",
                                          QStringLiteral("HTTP/1.1 503 Service Unavailable"))});
    // Dropped at once: the API is closed until a new authorization.
    EXPECT_TRUE(bot->PostTweet(QStringLiteral("x")).isEmpty());
    // Still the one failed token call: the post was stopped before it reached the network.
    EXPECT_EQ(standin.requests().size(), 1);
}

TEST_F(TwitterBotTest, SetAccessTokenAuthorizesOnlyWithBothValues) {
    auto bot = makeBot();
    // Half a pair is stored and can be read back, but it does not open the API, so the post after
    // it sends nothing.
    bot->SetAccessToken(ApiStandin::AccessToken, QString());
    EXPECT_EQ(bot->OAuthStep(), osStart);
    EXPECT_EQ(bot->AccessToken(), ApiStandin::AccessToken);
    EXPECT_TRUE(bot->PostTweet(QStringLiteral("x")).isEmpty());
    bot->SetAccessToken(ApiStandin::AccessToken, ApiStandin::AccessTokenSecret);
    EXPECT_EQ(bot->OAuthStep(), osAuthorized);
    EXPECT_TRUE(standin.requests().isEmpty());
    EXPECT_TRUE(reports.isEmpty());
}

// ---- API calls ----------------------------------------------------------------

TEST_F(TwitterBotTest, NotAuthorizedEveryApiCallReturnsEmptyWithoutRequestOrReport) {
    auto bot = makeBot();
    EXPECT_TRUE(bot->GetConfiguration().isEmpty());
    EXPECT_TRUE(bot->GetTweets().isEmpty());
    EXPECT_TRUE(bot->PostTweet(QStringLiteral("a")).isEmpty());
    EXPECT_TRUE(bot->PostTweetBig(QStringLiteral("a")).isEmpty());
    // The picture does not exist, yet nothing is reported: whether the client is authorized is
    // decided before the file matters.
    EXPECT_TRUE(
        bot->PostTweet(QStringLiteral("a"), QStringLiteral("/nonexistent/Img1.png")).isEmpty());
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_TRUE(standin.requests().isEmpty());
}

TEST_F(TwitterBotTest, FormPostSendsTheEncodedStatusThatWasSigned) {
    auto bot = authorizedBot();
    bot->SetUserAgent(QStringLiteral("Zentrel for Vorlane v1.0"));
    // Holds the characters on which encoders differ. A form encoder would write the space as + and
    // leave * alone, and the text sent would no longer be the text signed.
    const QString text = QStringLiteral("地震 M5.0 1+1*~");
    const QString answer = bot->PostTweet(text);
    EXPECT_TRUE(answer.contains(QStringLiteral("\"text\": \"地震 M5.0 1+1*~\"")))
        << answer.toStdString();
    EXPECT_EQ(reports, QStringList{report("Info: PostTweet", Ok)});

    const QJsonObject r = lastRequest();
    EXPECT_EQ(r[QStringLiteral("path")].toString(), QStringLiteral("/1.1/statuses/update.json"));
    // Compared before decoding: + gives %2B, * gives %2A, ~ stays, and the space is %20. The next
    // check shows that the server decodes it to the typed text.
    EXPECT_EQ(r[QStringLiteral("form_body")].toString(),
              QStringLiteral("status=%E5%9C%B0%E9%9C%87%20M5.0%201%2B1%2A~"));
    EXPECT_EQ(r[QStringLiteral("status")].toString(), text);
    EXPECT_EQ(RecordHeader(r, QStringLiteral("Content-Type")),
              QStringLiteral("application/x-www-form-urlencoded"));
    EXPECT_EQ(RecordHeader(r, QStringLiteral("User-Agent")),
              QStringLiteral("Zentrel for Vorlane v1.0"));
    EXPECT_EQ(RecordHeader(r, QStringLiteral("Accept")), QStringLiteral("*/*"));
    const QString authorization = RecordHeader(r, QStringLiteral("Authorization"));
    // The consumer key comes first because a post has no callback. With oauth_version checked as
    // the last pair, this also shows that the status is not put into the header.
    EXPECT_TRUE(authorization.startsWith(QStringLiteral("OAuth oauth_consumer_key=\"") +
                                         ApiStandin::ConsumerKey));
    EXPECT_TRUE(authorization.contains(QStringLiteral("oauth_token=\"") + ApiStandin::AccessToken));
    EXPECT_TRUE(authorization.endsWith(QStringLiteral("oauth_version=\"1.0\"")));
    expectAllVerified();
}

TEST_F(TwitterBotTest, TwoPostsUseTheirOwnConnectionAndNonce) {
    auto bot = authorizedBot();
    bot->PostTweet(QStringLiteral("first"));
    bot->PostTweet(QStringLiteral("second"));
    const QList<QJsonObject> all = standin.requests();
    ASSERT_EQ(all.size(), 2);
    // The server numbers its connections; two numbers mean that the second post did not reuse the
    // first one's.
    EXPECT_NE(all[0][QStringLiteral("connection")].toInt(),
              all[1][QStringLiteral("connection")].toInt());
    // Takes the nonce from the pairs the server parsed out of the Authorization header.
    const auto nonce = [](const QJsonObject &r) {
        return r[QStringLiteral("oauth")].toObject()[QStringLiteral("oauth_nonce")].toString();
    };
    EXPECT_NE(nonce(all[0]), nonce(all[1]));
    expectAllVerified();
}

TEST_F(TwitterBotTest, EmptyFormStatusIsSentUnsignedAndTheRefusalReported) {
    auto bot = authorizedBot();
    EXPECT_TRUE(bot->PostTweet(QString()).isEmpty());
    // An empty status is left out of the signature but still sent as "status=", so the server
    // computes another signature and answers 401.
    EXPECT_EQ(lastRequest()[QStringLiteral("form_body")].toString(), QStringLiteral("status="));
    EXPECT_EQ(reports,
              QStringList{report("Error: PostTweet", QStringLiteral("HTTP/1.1 401 Unauthorized"))});
}

TEST_F(TwitterBotTest, TextOf140UnitsGoesAsMultipartAnd139AsForm) {
    auto bot = authorizedBot();
    // 3 + 1 + 2 (one emoji) + 1 + 133 = 140 UTF-16 code units.
    const QString big = QStringLiteral("緊急地") + QLatin1Char('\n') + QStringLiteral("😀") +
                        QLatin1Char(' ') + QString(133, QLatin1Char('x'));
    // Length is counted in UTF-16 units, so the emoji counts twice. The check keeps the text
    // exactly on the limit if someone edits it.
    ASSERT_EQ(big.size(), 140);
    bot->PostTweet(big, QString());
    // Without the last x the text has 139 units, and the same call picks the form. Only the
    // report's title and the content type tell the two ways apart.
    bot->PostTweet(big.left(139), QString());
    EXPECT_EQ(reports,
              (QStringList{report("Info: PostTweetBig", Ok), report("Info: PostTweet", Ok)}));

    const QList<QJsonObject> all = standin.requests();
    ASSERT_EQ(all.size(), 2);
    const QJsonObject multipart = all[0];
    EXPECT_TRUE(RecordHeader(multipart, QStringLiteral("Content-Type"))
                    .startsWith(QStringLiteral("multipart/form-data; boundary=")));
    EXPECT_EQ(multipart[QStringLiteral("status")].toString(), big);
    // A multipart body is not part of an OAuth 1.0 signature, so the status may not be among the
    // signed parameters here, while in the form it must be.
    EXPECT_FALSE(multipart[QStringLiteral("oauth")].toObject().contains(QStringLiteral("status")));
    const QJsonArray parts = multipart[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("status"));
    EXPECT_EQ(parts[0].toObject()[QStringLiteral("content_type")].toString(),
              QStringLiteral("text/plain; charset=utf-8"));
    EXPECT_EQ(all[1][QStringLiteral("status")].toString(), big.left(139));
    EXPECT_FALSE(all[1][QStringLiteral("form_body")].isNull());
    expectAllVerified();
}

TEST_F(TwitterBotTest, PictureGoesAsMediaPartWithItsNameAndBytes) {
    auto bot = authorizedBot();
    const QString picture = appDir.file(QStringLiteral("Img3.png"));
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    // The NUL bytes and the tail behind them show that the file is sent by its length, 8 + 5000 +
    // 3 = 5011 bytes, and is not cut at the first NUL.
    bytes += QByteArray(5000, '\0') + QByteArray("end");
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out what is buffered; the client opens the file by its path next.
    file.close();

    EXPECT_FALSE(bot->PostTweet(QStringLiteral("震度3 画像付き"), picture).isEmpty());
    EXPECT_EQ(reports, QStringList{report("Info: PostTweet/Media", Ok)});
    const QJsonObject r = lastRequest();
    EXPECT_EQ(r[QStringLiteral("path")].toString(),
              QStringLiteral("/1.1/statuses/update_with_media.json"));
    EXPECT_EQ(r[QStringLiteral("status")].toString(), QStringLiteral("震度3 画像付き"));
    // Only the file name is sent, not the folders in front of it.
    EXPECT_EQ(r[QStringLiteral("media")].toObject()[QStringLiteral("name")].toString(),
              QStringLiteral("Img3.png"));
    EXPECT_EQ(r[QStringLiteral("media")].toObject()[QStringLiteral("size")].toInt(), bytes.size());
    const QJsonArray parts = r[QStringLiteral("parts")].toArray();
    // The order counts as well: the status is the first part and the picture the second.
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("status"));
    EXPECT_EQ(parts[1].toObject()[QStringLiteral("name")].toString(), QStringLiteral("media[]"));
    EXPECT_EQ(parts[1].toObject()[QStringLiteral("content_type")].toString(),
              QStringLiteral("application/octet-stream"));
    expectAllVerified();
}

// A warning matters more than its picture: the text goes out without it.
TEST_F(TwitterBotTest, AMissingPictureIsReportedAndTheTextPostedAlone) {
    auto bot = authorizedBot();
    // The folder UpImages is not created in this test, so the path is missing already at its
    // parent.
    const QString missing = appDir.file(QStringLiteral("UpImages/Img9.png"));
    EXPECT_FALSE(bot->PostTweet(QStringLiteral("text"), missing).isEmpty());
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[0], QStringLiteral("Error: PostTweet/Media|画像を読めないため画像なしで投稿"
                                         "します (") +
                              missing + QStringLiteral(": no such file)"));
    // The second line has the title of a plain text post, not "PostTweet/Media", and it comes
    // after the line that explains why the picture is gone.
    EXPECT_EQ(reports[1], report("Info: PostTweet", Ok));
    ASSERT_EQ(standin.requests().size(), 1);
    EXPECT_EQ(standin.requests()[0][QStringLiteral("path")].toString(),
              QStringLiteral("/1.1/statuses/update.json"));
}

// UpImages is a folder others may be able to write to. Whatever stands
// under a picture's name is read only when it is a regular file of ours that
// not everybody may change, and no larger than Twitter takes: a FIFO used to
// block the program, a link to /dev/zero to fill the memory, a link to a
// file elsewhere to upload it, and a 50 MB picture went out unchecked.
TEST_F(TwitterBotTest, APictureThatIsNotAnOwnSmallRegularFileIsLeftOut) {
    auto bot = authorizedBot();
    QDir().mkpath(appDir.file(QStringLiteral("UpImages")));
    QFile secret(appDir.file(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("not for the public");
    secret.close();
    struct Case {
        const char *what;
        // Puts the case's object at the given path, under the very name the client is then told to
        // post.
        std::function<void(const QString &)> plant;
        QString reason;
    };
    // Returns a function that creates the file later, when its path is known. resize() sets the
    // length without writing data, so the 50 MB case costs next to nothing: 50 * 1024 * 1024 =
    // 52428800, against a limit of 5 * 1024 * 1024 = 5242880.
    auto plainFile = [](qint64 size, mode_t mode) {
        return [size, mode](const QString &p) {
            QFile f(p);
            f.open(QIODevice::WriteOnly);
            f.resize(size);
            f.close();
            // Sets the mode outright, because the umask takes bits away when a file is created and
            // a 0666 asked for there would seldom arrive.
            chmod(QFile::encodeName(p).constData(), mode);
        };
    };
    // The mode is judged by the bits beyond 0775: 0666 has the write bit for others, which 0775
    // lacks, and is refused, while the 0664 used at the end has none beyond it and passes.
    std::vector<Case> cases = {
        {"FIFO", [](const QString &p) { mkfifo(QFile::encodeName(p).constData(), 0600); },
         QStringLiteral("is a FIFO, not a regular file")},
        {"link to /dev/zero", [](const QString &p) { QFile::link(QStringLiteral("/dev/zero"), p); },
         QStringLiteral("is a symbolic link")},
        {"link to a file outside UpImages",
         [&](const QString &p) { QFile::link(secret.fileName(), p); },
         QStringLiteral("is a symbolic link")},
        {"folder", [](const QString &p) { QDir().mkdir(p); },
         QStringLiteral("is a folder, not a regular file")},
        {"50 MB", plainFile(50 * 1024 * 1024, 0644),
         QStringLiteral("is 52428800 bytes, more than the 5242880 allowed")},
        {"anybody may change it", plainFile(100, 0666),
         QStringLiteral("has mode 0666, more open than 0775")},
    };
    // Giving a file to another user needs rights that a normal run lacks, so the case is added
    // only where that works. Its expected text names user id 0, that is, a run as root.
    if (OtherUser::Available())
        cases.push_back({"another user's",
                         [&](const QString &p) {
                             // Created with a harmless mode first and given away afterwards, so
                             // that the owner is the one thing left to object to.
                             plainFile(100, 0644)(p);
                             OtherUser::Give(p);
                         },
                         QStringLiteral("belongs to user id 65534, not to user id 0")});
    int n = 0;
    for (const Case &c : cases) {
        // A new name for each case, from Img1 on, keeps the object planted before out of the way.
        // Img0 is left for the good picture at the end.
        const QString picture = appDir.file(QStringLiteral("UpImages/Img%1.png").arg(++n));
        c.plant(picture);
        reports.clear();
        // Texts of their own: X refuses a repeat.
        EXPECT_FALSE(bot->PostTweet(QStringLiteral("text %1").arg(n), picture).isEmpty()) << c.what;
        // Both lines are compared in full: the reason for the missing picture with its path, then
        // the success of the text alone.
        EXPECT_EQ(reports,
                  (QStringList{QStringLiteral("Error: PostTweet/Media|画像を読めないため画像なしで"
                                              "投稿します (") +
                                   picture + QStringLiteral(": ") + c.reason + QLatin1Char(')'),
                               report("Info: PostTweet", Ok)}))
            << c.what;
    }
    // No request went to the media address, so not even a part of a refused file was uploaded.
    for (const QJsonObject &r : standin.requests())
        EXPECT_EQ(r[QStringLiteral("path")].toString(),
                  QStringLiteral("/1.1/statuses/update.json"));
    // A group-writable picture (a umask of 002 makes them) goes out.
    plainFile(100, 0664)(appDir.file(QStringLiteral("UpImages/Img0.png")));
    reports.clear();
    EXPECT_FALSE(
        bot->PostTweet(QStringLiteral("text"), appDir.file(QStringLiteral("UpImages/Img0.png")))
            .isEmpty());
    EXPECT_EQ(reports, QStringList{report("Info: PostTweet/Media", Ok)});
}

// A NUL would go out as "%00" in a form and as it is in a multipart body.
TEST_F(TwitterBotTest, ATextWithANulIsRefusedUnsent) {
    auto bot = authorizedBot();
    const QString withNul = QStringLiteral("before") + QChar(0) + QStringLiteral("after");
    EXPECT_TRUE(bot->PostTweet(withNul).isEmpty());
    EXPECT_TRUE(bot->PostTweetBig(withNul).isEmpty());
    // Both ways of posting make the check themselves, and each reports under its own title.
    EXPECT_EQ(reports, (QStringList{report("Error: PostTweet", LogMessage::NulInText),
                                    report("Error: PostTweetBig", LogMessage::NulInText)}));
    EXPECT_TRUE(standin.requests().isEmpty());
}

// The JSON answers come back as the server sent them: a "%" inside one, in a
// URL or a text, is not an escape and stays as it is.
TEST_F(TwitterBotTest, ConfigurationAndTimelineComeBackAsSent) {
    auto bot = authorizedBot();
    const QString configuration = bot->GetConfiguration();
    EXPECT_GT(configuration.size(), 100);
    EXPECT_TRUE(configuration.contains(QStringLiteral("\"short_url_length\"")));
    EXPECT_EQ(reports, QStringList{report("Info: GetConfiguration", Ok)});

    const char *const texts[] = {
        "強震モニタ 検出",
        "地図 https://maps.example/?q=37.30%2C141.20",
        "%E5%9C%B0%E9%9C%87",
        "確度 100% 以上",
        "a+b",
    };
    for (const char *text : texts) {
        const QString status = QString::fromUtf8(text);
        ASSERT_FALSE(bot->PostTweet(status).isEmpty()) << text;
        // The newest post stands first in the timeline, so the first entry is the one just sent.
        const QJsonDocument timeline = QJsonDocument::fromJson(bot->GetTweets().toUtf8());
        ASSERT_TRUE(timeline.isArray()) << text;
        // If the client decoded the answer, "37.30%2C141.20" would come back with a comma and
        // "%E5%9C%B0" as 地. "100% 以上" tests a percent sign that starts no escape.
        EXPECT_EQ(timeline.array().first()[QStringLiteral("text")].toString(), status);
    }
    expectAllVerified();
}

// ---- Failures -----------------------------------------------------------------

TEST_F(TwitterBotTest, EachFailureIsReportedWithEmptyResultAndTheNextCallStartsAfresh) {
    // A dropped or stalled exchange has already delivered its request, so the server counts one.
    // With "stall-connect" and "untrusted" the connection is not finished, no request is sent and
    // the count stays at 0.
    const struct {
        const char *fault;
        bool read;           // GetConfiguration instead of PostTweet
        const char *message; // start of Text2
        int requestsSeen;    // by the stand-in for this case
    } cases[] = {
        {"status:500", false, "HTTP/1.1 500 Internal Server Error", 1},
        {"status:403", false, "HTTP/1.1 403 Forbidden", 1},
        {"status:503", true, "HTTP/1.1 503 Service Unavailable", 1},
        {"drop", false, "Connection closed", 1},
        {"drop", true, "Connection closed", 1},
        {"stall", false, "Read timed out.", 1},
        {"stall", true, "Read timed out.", 1},
        {"stall-connect", false, "Connect timed out.", 0},
        {"untrusted", false, "SSL handshake failed", 0},
        {"untrusted", true, "SSL handshake failed", 0},
    };
    // One client goes through all the cases, so anything a failure left behind would spoil the
    // case after it. The short limit keeps the three stalls to a few seconds.
    auto bot = authorizedBot(ShortTimeoutMs);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault + std::string(c.read ? " (read)" : " (post)"));
        reports.clear();
        // The records grow over the whole test, so each case is measured from its own start.
        const qsizetype before = standin.requests().size();
        standin.queueFaults({QString::fromLatin1(c.fault)});
        const QString result =
            c.read ? bot->GetConfiguration() : bot->PostTweet(QStringLiteral("fault test"));
        EXPECT_TRUE(result.isEmpty());
        ASSERT_EQ(reports.size(), 1);
        const QString name = c.read ? QStringLiteral("Error: GetConfiguration|")
                                    : QStringLiteral("Error: PostTweet|");
        // Only the start is compared, which leaves room for details the client adds behind the
        // message.
        EXPECT_TRUE(reports[0].startsWith(name + QString::fromLatin1(c.message)))
            << reports[0].toStdString();
        EXPECT_EQ(standin.requests().size() - before, c.requestsSeen) << "nothing is retried";
        EXPECT_EQ(bot->OAuthStep(), osAuthorized);
        // An empty queue proves that the call really met its fault and did not fail for another
        // reason.
        EXPECT_TRUE(standin.pendingFaults().isEmpty());
    }
    // After ten failures in a row the same client must still post, without a new authorization.
    reports.clear();
    EXPECT_FALSE(bot->PostTweet(QStringLiteral("after the faults")).isEmpty());
    EXPECT_EQ(reports, QStringList{report("Info: PostTweet", Ok)});
    expectAllVerified();
}

TEST_F(TwitterBotTest, WithoutTheExtraCaTheStandinIsNotTrusted) {
    TwitterConfig config = standinConfig();
    // The host stays the same and only the extra certificate file goes, so the refusal can come
    // from nothing else.
    config.caFile.clear();
    auto bot = makeBot(config);
    bot->SetAccessToken(ApiStandin::AccessToken, ApiStandin::AccessTokenSecret);
    EXPECT_TRUE(bot->PostTweet(QStringLiteral("x")).isEmpty());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("Error: PostTweet|SSL handshake failed")));
    // The failure comes during the handshake, before the signed header would be sent.
    EXPECT_TRUE(standin.requests().isEmpty());
}

// ---- Hostile servers -------------------------------------------------------------

// A server that sends its answer a byte at a time, never silent for as long
// as the time-out, used to hold a post (and the program's end) for ever.
// The whole exchange now has a deadline. A redirect used to be followed,
// with the Authorization header, to wherever it pointed; a gigabyte answer
// was read whole into memory. Both are failures now.
class HostileServerTest : public TwitterBotTest {
protected:
    HostileServerTest() : TwitterBotTest(options()) {}
    static ApiStandin::Options options() {
        ApiStandin::Options o;
        o.dripSeconds = 0.3; // well inside the time-out: only the deadline ends it
        return o;
    }
};

// Reads the peak resident memory of this process from Linux's /proc. A line such as "VmHWM:  51200
// kB" loses its first six characters and gives 51200. The value does not fall again when memory is
// freed, so a difference between two readings shows even a short peak. Without such a line the
// result is 0.
qint64 peakMemoryKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

TEST_F(HostileServerTest, DripRedirectAndHugeAnswerAreFailuresAndNothingFollowsARedirect) {
    // The pause between two dripped bytes is 0.3 seconds, well under the limit of 2.5, so a check
    // for silence alone would not end the call. The size limit in the reports is 4 * 1024 * 1024 =
    // 4194304 bytes.
    const struct {
        const char *fault;
        int call; // 0 post, 1 read, 2 request token
        const char *report;
    } cases[] = {
        {"drip", 0, "Error: PostTweet|Read timed out."},
        {"drip", 1, "Error: GetConfiguration|Read timed out."},
        {"redirect", 0, "Error: PostTweet|HTTP/1.1 302 Found"},
        {"redirect", 1, "Error: GetConfiguration|HTTP/1.1 302 Found"},
        {"redirect", 2, "Error: GetRequestToken|HTTP/1.1 302 Found"},
        {"huge", 0, "Error: PostTweet|The answer is larger than 4194304 bytes."},
        {"huge", 1, "Error: GetConfiguration|The answer is larger than 4194304 bytes."},
    };
    // Taken before the first case, so that memory used by earlier tests does not count.
    const qint64 peakBefore = peakMemoryKb();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault + std::to_string(c.call));
        // A new client per case, because a failed GetRequestToken drops the tokens and would close
        // the API for the cases after it.
        auto bot = authorizedBot(ShortTimeoutMs);
        reports.clear();
        standin.queueFaults({QString::fromLatin1(c.fault)});
        if (c.call == 0)
            EXPECT_TRUE(bot->PostTweet(QStringLiteral("hostile")).isEmpty());
        else if (c.call == 1)
            EXPECT_TRUE(bot->GetConfiguration().isEmpty());
        else
            bot->GetRequestToken();
        EXPECT_EQ(reports, QStringList{QString::fromLatin1(c.report)});
        EXPECT_TRUE(standin.pendingFaults().isEmpty());
    }
    // The server marks a request that arrived at the target of its redirect. On a failure only the
    // length of the Authorization header is printed, not the header.
    for (const QJsonObject &r : standin.requests())
        EXPECT_FALSE(r[QStringLiteral("elsewhere")].toBool())
            << "followed a redirect with "
            << RecordHeader(r, QStringLiteral("Authorization")).size()
            << " characters of Authorization";
    // Two gigabyte answers went by; little of them was kept.
    EXPECT_LT(peakMemoryKb() - peakBefore, 256 * 1024);
    reports.clear();
    EXPECT_FALSE(authorizedBot(ShortTimeoutMs)->PostTweet(QStringLiteral("after")).isEmpty());
    EXPECT_EQ(reports, QStringList{report("Info: PostTweet", Ok)});
}

// The posting engine runs one client per destination, each on a thread of
// its own: exchanges on several threads at once keep to themselves.
TEST_F(TwitterBotTest, ClientsOnTwoThreadsAtOnceEachGetTheirAnswers) {
    // One list per thread: each client writes to its own, so no lock is needed, and a report that
    // strayed to the other client would change both counts.
    QStringList reportsOf[2];
    auto work = [this, &reportsOf](int which) {
        // which is captured by value, as the returned function runs after work() has ended.
        // reportsOf may be captured by reference, since the test waits for both threads before it
        // goes.
        return [this, &reportsOf, which] {
            // Built inside the thread that uses it, as each client must belong to its own thread.
            TTwitterBot bot(
                ApiStandin::ConsumerKey, ApiStandin::ConsumerSecret,
                [&reportsOf, which](const QString &t1, const QString &t2) {
                    reportsOf[which] << t1 + QLatin1Char('|') + t2;
                },
                standinConfig());
            bot.SetAccessToken(ApiStandin::AccessToken, ApiStandin::AccessTokenSecret);
            for (int i = 0; i < 5; ++i)
                bot.GetConfiguration();
        };
    };
    std::unique_ptr<QThread> threads[] = {std::unique_ptr<QThread>(QThread::create(work(0))),
                                          std::unique_ptr<QThread>(QThread::create(work(1)))};
    for (auto &t : threads)
        t->start();
    // The lists are read only after both threads have ended; that makes the reading below free of
    // races.
    for (auto &t : threads)
        ASSERT_TRUE(t->wait(60000));
    // Exactly five good lines each. A lost, doubled or failed exchange would change the list.
    for (const QStringList &r : reportsOf)
        EXPECT_EQ(r, QStringList(5, report("Info: GetConfiguration", Ok)));
    expectAllVerified();
}

// ---- Waiting ------------------------------------------------------------------

TEST_F(TwitterBotTest, EventsRunDuringACallAndASecondCallReturnsAtOnce) {
    auto bot = authorizedBot(ShortTimeoutMs);
    // The stall holds the first call for the 2.5 seconds of its limit, so the timer, due after 100
    // milliseconds, fires while the call is still waiting.
    standin.queueFaults({QStringLiteral("stall")});
    bool ranInside = false;
    bool busyInside = false;
    // Starts non-empty, and the count below starts at -1, so the later checks for an empty result
    // and for 0 cannot pass by their starting values.
    QString secondResult = QStringLiteral("unset");
    qsizetype reportsInside = -1;
    // Runs only if the waiting call lets events through. Inside, it tries both an API call and a
    // step of the PIN flow.
    QTimer::singleShot(100, [&] {
        ranInside = true;
        busyInside = bot->busy();
        secondResult = bot->PostTweet(QStringLiteral("second"));
        bot->GetRequestToken();
        reportsInside = reports.size();
    });
    bot->PostTweet(QStringLiteral("first"));
    EXPECT_TRUE(ranInside);
    EXPECT_TRUE(busyInside);
    EXPECT_TRUE(secondResult.isEmpty());
    EXPECT_EQ(reportsInside, 0);
    // A nested GetRequestToken that had gone through would have dropped the tokens. The step shows
    // that it was turned away before it changed anything.
    EXPECT_EQ(bot->OAuthStep(), osAuthorized);
    EXPECT_FALSE(bot->busy());
    EXPECT_EQ(standin.requests().size(), 1);
}

// ---- Access log ---------------------------------------------------------------

TEST_F(TwitterBotTest, AccessLogIsWrittenOnlyWhenEnabledAndMasksSecrets) {
    auto bot = makeBot();
    const QString logFile = appDir.file(QStringLiteral("ZentrelAccess.log"));
    // A file name alone does not switch the log on: the call after it must not create the file.
    bot->SetLogFilename(logFile);
    bot->GetRequestToken();
    EXPECT_FALSE(QFile::exists(logFile));

    bot->SetLogEnabled(true);
    bot->GetRequestToken();
    bot->RequestVerifier();
    bot->GetAccessToken(standin.pinFromAuthorizePage(openedUrls.value(0)));
    ASSERT_EQ(bot->OAuthStep(), osAuthorized);
    const QString log = QString::fromUtf8(appDir.read(QStringLiteral("ZentrelAccess.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("POST https://") + standin.host() +
                             QStringLiteral("/oauth/access_token")));
    EXPECT_TRUE(log.contains(QStringLiteral("HTTP/1.1 200 OK")));
    EXPECT_TRUE(log.contains(QStringLiteral("oauth_signature=\"****\"")));
    // The token secret arrives in the body of an answer, not in a request, so the masking has to
    // cover both directions.
    EXPECT_TRUE(log.contains(QStringLiteral("oauth_token_secret=****")));
    EXPECT_FALSE(log.contains(ApiStandin::AccessTokenSecret));
    for (const QJsonObject &r : standin.requests()) {
        const QString header = RecordHeader(r, QStringLiteral("Authorization"));
        // Takes the value between the quotes: everything after oauth_signature=" and then up to
        // the next quote. The equals sign and quote in the separator keep oauth_signature_method
        // from matching.
        const QString signature =
            header.section(QStringLiteral("oauth_signature=\""), 1).section(QLatin1Char('"'), 0, 0);
        // An empty signature would fail here as well, since a string contains the empty one. A
        // header that could not be parsed does not pass unnoticed.
        EXPECT_FALSE(log.contains(signature));
    }
}

} // namespace

// ---- X API v2 -----------------------------------------------------------------

namespace {

class TwitterBotV2Test : public TwitterBotTest {
protected:
    // The tokens are the same as for 1.1; only the choice of API differs, and it can be made after
    // the client is authorized.
    std::unique_ptr<TTwitterBot> v2Bot(int timeoutMs = TwitterConfig::DefaultTimeoutMs) {
        auto bot = authorizedBot(timeoutMs);
        bot->setApi(TwitterApi::V2);
        return bot;
    }

    // Finds a multipart part by name. A missing part gives an empty object, whose fields do not
    // match the values the tests expect.
    static QJsonObject part(const QJsonObject &request, const QString &name) {
        for (const QJsonValue &p : request[QStringLiteral("parts")].toArray()) {
            if (p.toObject()[QStringLiteral("name")].toString() == name)
                return p.toObject();
        }
        return {};
    }
};

TEST_F(TwitterBotV2Test, ATextPostIsOneJsonRequestSignedWithoutItsBody) {
    auto bot = v2Bot();
    // Past 140 units: 1.1 would need its multipart form, v2 takes it as it is.
    const QString text =
        QStringLiteral("[緊急地震速報]\r\n第1報 ") + QString(130, QLatin1Char('x'));
    const QString answer = bot->PostTweet(text);
    EXPECT_EQ(PostIdFromAnswer(answer), QStringLiteral("1"));
    // The text has 14 + 130 = 144 units, so the report's title is still chosen by length, although
    // v2 sends it to the same address as a short one.
    EXPECT_EQ(reports, QStringList{report("Info: PostTweetBig", Ok)});
    const QList<QJsonObject> all = standin.requests();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0][QStringLiteral("path")].toString(), QStringLiteral("/2/tweets"));
    EXPECT_EQ(RecordHeader(all[0], QStringLiteral("Content-Type")),
              QStringLiteral("application/json"));
    // The whole object is compared: the line break must survive as it is, and no further key may
    // be present.
    EXPECT_EQ(all[0][QStringLiteral("json")].toObject(),
              (QJsonObject{{QStringLiteral("text"), text}}));
    expectAllVerified();
}

TEST_F(TwitterBotV2Test, APictureIsUploadedFirstAndThePostNamesIt) {
    auto bot = v2Bot();
    const QString picture = writePicture(QStringLiteral("Img3.png"), 6000);
    EXPECT_FALSE(bot->PostTweet(QStringLiteral("震度3 画像付き"), picture).isEmpty());
    EXPECT_EQ(reports, QStringList{report("Info: PostTweet/Media", Ok)});
    const QList<QJsonObject> all = standin.requests();
    // Upload, description and post, in this order: the post can only name an id that the upload
    // has given out.
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0][QStringLiteral("path")].toString(), QStringLiteral("/2/media/upload"));
    const QJsonObject media = part(all[0], QStringLiteral("media"));
    EXPECT_EQ(media[QStringLiteral("filename")].toString(), QStringLiteral("Img3.png"));
    EXPECT_EQ(media[QStringLiteral("data")].toInt(), 6000);
    EXPECT_EQ(part(all[0], QStringLiteral("media_category"))[QStringLiteral("value")].toString(),
              QStringLiteral("tweet_image"));
    // Its description, before the post names it.
    EXPECT_EQ(all[1][QStringLiteral("path")].toString(), QStringLiteral("/2/media/metadata"));
    EXPECT_EQ(all[1][QStringLiteral("alt_text")].toString(), QStringLiteral("地震情報の画像"));
    EXPECT_EQ(all[2][QStringLiteral("path")].toString(), QStringLiteral("/2/tweets"));
    const QJsonArray ids = all[2][QStringLiteral("media_ids")].toArray();
    ASSERT_EQ(ids.size(), 1);
    // The id in the post must be the one that was described just before.
    EXPECT_EQ(ids[0].toString(), all[1][QStringLiteral("json")][QStringLiteral("id")].toString());
    EXPECT_EQ(all[2][QStringLiteral("status")].toString(), QStringLiteral("震度3 画像付き"));
    expectAllVerified();
}

TEST_F(TwitterBotV2Test, TheCheckNamesTheAccount) {
    auto bot = v2Bot();
    // With v2 the same call returns the account's name and handle, ready to show, instead of the
    // JSON it returns with 1.1.
    EXPECT_EQ(bot->GetConfiguration(), QStringLiteral("Zentrel Stand-in (@zentrel_standin)"));
    EXPECT_EQ(reports, QStringList{report("Info: GetConfiguration", Ok)});
    EXPECT_EQ(lastRequest()[QStringLiteral("path")].toString(), QStringLiteral("/2/users/me"));
    expectAllVerified();
}

TEST_F(TwitterBotV2Test, FailuresCarryTheServersWordsAndNothingIsRetried) {
    // An empty last column asks for nothing more, since a string contains the empty one. For 429
    // the exact time differs from run to run, so only the words around it are compared.
    const struct {
        const char *fault;
        const char *message; // Text2 starts with it
        const char *also;    // and contains this
    } cases[] = {
        {"status:403", "HTTP/1.1 403 Forbidden (Fault requested by the test (403))", ""},
        {"status:429", "HTTP/1.1 429 Too Many Requests (15分間の上限, 制限解除 ", "あと"},
        {"drop", "Connection closed", ""},
        {"stall", "Read timed out.", ""},
    };
    auto bot = v2Bot(ShortTimeoutMs);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        reports.clear();
        const qsizetype before = standin.requests().size();
        standin.queueFaults({QString::fromLatin1(c.fault)});
        EXPECT_TRUE(bot->PostTweet(QStringLiteral("fault test")).isEmpty());
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].startsWith(QStringLiteral("Error: PostTweet|") +
                                          QString::fromUtf8(c.message)))
            << reports[0].toStdString();
        EXPECT_TRUE(reports[0].contains(QString::fromUtf8(c.also)));
        EXPECT_EQ(standin.requests().size() - before, 1);
    }
}

// Every post's answer leaves the 24-hour counts with the client; a post
// refused for a spent count names that count and when it lifts.
TEST_F(TwitterBotV2Test, DailyCountsAreKeptAndASpentOneIsNamed) {
    const qint64 reset = QDateTime::currentSecsSinceEpoch() + 3 * 3600;
    // Formatted in local time from the same second that is given to the server, so the expected
    // text fits in whatever time zone the test runs.
    const QString at = QDateTime::fromSecsSinceEpoch(reset).toString(QStringLiteral("HH:mm:ss"));
    // The first case is posted and lowers both counts by one, 2 to 1 and 50 to 49. In the others
    // one count is 0, the post is refused, and both stay as they were set.
    const struct {
        int userRemaining;
        int appRemaining;
        XDailyCount user; // after the post
        XDailyCount app;
        const char *refusal; // empty: posted
    } cases[] = {
        {2, 50, {17, 1, reset}, {1500, 49, reset}, ""},
        {0, 50, {17, 0, reset}, {1500, 50, reset}, "ユーザーの24時間上限"},
        {5, 0, {17, 5, reset}, {1500, 0, reset}, "アプリの24時間上限"},
    };
    auto bot = v2Bot();
    // Before its first post a client has no counts, and this must differ from a count of 0.
    EXPECT_FALSE(bot->dailyLimits().known());
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refusal);
        reports.clear();
        standin.setDaily({{QStringLiteral("user_limit"), 17},
                          {QStringLiteral("app_limit"), 1500},
                          {QStringLiteral("user_remaining"), c.userRemaining},
                          {QStringLiteral("app_remaining"), c.appRemaining},
                          {QStringLiteral("reset"), reset}});
        // The counts must be read after a refusal too, which is why they are compared before the
        // cases split into posted and refused.
        const QString posted = bot->PostTweet(QStringLiteral("daily %1").arg(++n));
        EXPECT_EQ(bot->dailyLimits().user, c.user);
        EXPECT_EQ(bot->dailyLimits().app, c.app);
        ASSERT_EQ(reports.size(), 1);
        // An empty refusal marks a case that is posted; the checks of the refusal's text do not
        // apply to it.
        if (*c.refusal == 0) {
            EXPECT_FALSE(posted.isEmpty());
            continue;
        }
        EXPECT_TRUE(posted.isEmpty());
        EXPECT_TRUE(reports[0].startsWith(
            QStringLiteral("Error: PostTweet|HTTP/1.1 429 Too Many Requests (%1, 制限解除 %2, あと")
                .arg(QString::fromUtf8(c.refusal), at)))
            << reports[0].toStdString();
    }
}

// X's own words reach the report as one short clean line: a detail of
// 4,000,000 characters, one with line breaks, escapes and direction
// overrides, one that echoes the signed Authorization header.
TEST_F(TwitterBotV2Test, TheServersWordsAreOneShortCleanLine) {
    auto bot = v2Bot();
    for (const HostileMessage &m : HostileMessages) {
        SCOPED_TRACE(m.fault);
        reports.clear();
        standin.queueFaults({QString::fromLatin1(m.fault)});
        EXPECT_TRUE(bot->PostTweet(QStringLiteral("fault test")).isEmpty());
        ASSERT_EQ(reports.size(), 1);
        // Takes everything after the first bar, including further bars that the server's words may
        // hold.
        const QString text2 = reports[0].section(QLatin1Char('|'), 1, -1);
        EXPECT_TRUE(text2.startsWith(QStringLiteral("HTTP/1.1 40"))) << text2.toStdString();
        ExpectShownAsOneCleanLine(text2, m, {});
        const QString header = RecordHeader(lastRequest(), QStringLiteral("Authorization"));
        const QString signature =
            header.section(QStringLiteral("oauth_signature=\""), 1).section(QLatin1Char('"'), 0, 0);
        // Guards the check below: the empty string is contained in any text, so a header that was
        // not parsed would look like a leaked signature.
        ASSERT_FALSE(signature.isEmpty());
        EXPECT_FALSE(text2.contains(signature));
    }
}

TEST_F(TwitterBotV2Test, ARefusedTokenAndAFailedUploadAreReportedOnce) {
    auto bot = v2Bot();
    // Replaces the token with one the server does not know. The client still counts as authorized,
    // and only the server's answer shows the refusal.
    bot->SetAccessToken(QStringLiteral("revoked-token"), QStringLiteral("secret"));
    EXPECT_TRUE(bot->PostTweet(QStringLiteral("x")).isEmpty());
    EXPECT_EQ(reports, QStringList{report(
                           "Error: PostTweet",
                           QStringLiteral("HTTP/1.1 401 Unauthorized (Unauthorized: invalid or "
                                          "expired token)"))});

    reports.clear();
    bot->SetAccessToken(ApiStandin::AccessToken, ApiStandin::AccessTokenSecret);
    const qsizetype before = standin.requests().size();
    // The fault falls on the upload, the first request of a post with a picture.
    standin.queueFaults({QStringLiteral("status:503")});
    const QString picture = writePicture(QStringLiteral("Img4.png"), 100);
    EXPECT_TRUE(bot->PostTweet(QStringLiteral("x"), picture).isEmpty());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(
        QStringLiteral("Error: PostTweet/Media|HTTP/1.1 503 Service Unavailable")));
    // The upload alone was sent, neither description nor post. A picture that fails on its way to
    // the server ends the post, and the one report has the title of a picture post.
    EXPECT_EQ(standin.requests().size() - before, 1) << "no post without its picture";
}

// The server refuses 1.1 posts here, as for an account that may use only v2.
class OnlyV2StandinTest : public TwitterBotTest {
protected:
    static ApiStandin::Options onlyV2() {
        ApiStandin::Options options;
        options.onlyV2 = true;
        return options;
    }
    OnlyV2StandinTest() : TwitterBotTest(onlyV2()) {}
};

TEST_F(OnlyV2StandinTest, A11PostRefusedWithCode453PointsToTheV2Setting) {
    auto bot = authorizedBot();
    EXPECT_TRUE(bot->PostTweet(QStringLiteral("1.1")).isEmpty());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("Error: PostTweet|HTTP/1.1 403 Forbidden (")));
    // The 403 alone would not tell the user what to do, so the report must carry the advice to
    // choose v2 as well.
    EXPECT_TRUE(reports[0].contains(QStringLiteral("X API v2 を選んでください")));

    reports.clear();
    // Changing the API keeps the tokens: the same client posts without being authorized again.
    bot->setApi(TwitterApi::V2);
    EXPECT_FALSE(bot->PostTweet(QStringLiteral("v2")).isEmpty());
    EXPECT_EQ(reports, QStringList{report("Info: PostTweet", Ok)});
}

// ---- Replies ------------------------------------------------------------------

// Each way a post goes out, with either API, as an answer to an earlier post.
struct ReplyShape {
    const char *name;
    TwitterApi api;
    int textUnits; // 140 and more: 1.1's multipart form
    bool withPicture;
    // The title that the shape's reports have; 1.1 texts of 140 units and more are reported under
    // another one than short texts.
    const char *reportName;
};

const ReplyShape ReplyShapes[] = {
    {"1.1 form", TwitterApi::V1_1, 20, false, "PostTweet"},
    {"1.1 multipart", TwitterApi::V1_1, 150, false, "PostTweetBig"},
    {"1.1 picture", TwitterApi::V1_1, 20, true, "PostTweet/Media"},
    {"v2 text", TwitterApi::V2, 20, false, "PostTweet"},
    {"v2 picture", TwitterApi::V2, 20, true, "PostTweet/Media"},
};

class ReplyTest : public TwitterBotTest {
protected:
    // Takes options so that a derived fixture can run the same shapes against a server that
    // refuses replies.
    explicit ReplyTest(const ApiStandin::Options &options = {}) : TwitterBotTest(options) {}

    // Posts a first post on its own, then the shape's post answering it.
    // Returns the answer's id and the first post's id.
    std::pair<QString, QString> postReply(const ReplyShape &shape) {
        auto bot = authorizedBot();
        bot->setApi(shape.api);
        // Texts of the shape's own: X refuses a repeat.
        const QString root = PostIdFromAnswer(
            bot->PostTweet(QStringLiteral("第1報 ") + QString::fromUtf8(shape.name)));
        reports.clear();
        // Noted after the first post, so postCalls() sees only what the reply caused.
        before = standin.requests().size();
        QString text = QStringLiteral("第2報 ") + QString::fromUtf8(shape.name);
        // Fills up to the exact length: "第2報 " and "1.1 form" are 4 + 8 = 12 units, so 8 x are
        // added to reach 20. A shape's name must be short enough to leave this count at zero or
        // above.
        text += QString(shape.textUnits - text.size(), QLatin1Char('x'));
        // Set after the first post, which must stand on its own, and before the post that shall
        // answer it.
        bot->SetInReplyTo(root);
        const QString answer =
            shape.withPicture
                ? bot->PostTweet(text, writePicture(QStringLiteral("Img1.png"), 300))
                : (shape.textUnits >= 140 ? bot->PostTweetBig(text) : bot->PostTweet(text));
        return {PostIdFromAnswer(answer), root};
    }

    QList<QJsonObject> postCalls() const {
        QList<QJsonObject> calls;
        const QList<QJsonObject> all = standin.requests();
        for (qsizetype i = before; i < all.size(); ++i) {
            // The upload and the description of a v2 picture are left out, so each shape has the
            // same number of calls: one, or two after a refusal.
            if (!all[i][QStringLiteral("path")].toString().startsWith(QStringLiteral("/2/media/")))
                calls << all[i];
        }
        return calls;
    }

    qsizetype before = 0;
};

TEST_F(ReplyTest, TheAnsweredPostGoesOnTheWireInEachApisField) {
    for (const ReplyShape &shape : ReplyShapes) {
        SCOPED_TRACE(shape.name);
        const auto [id, root] = postReply(shape);
        EXPECT_FALSE(id.isEmpty());
        // The joined std::string is a temporary, but it lives until the end of the whole
        // expression, and report() copies the characters before that.
        EXPECT_EQ(reports,
                  QStringList{report(("Info: " + std::string(shape.reportName)).c_str(), Ok)});
        const QList<QJsonObject> calls = postCalls();
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0][QStringLiteral("reply_to")].toString(), root);
        if (shape.api == TwitterApi::V2) {
            // Compared as a whole object, so the id must be text and no other key may stand beside
            // it.
            EXPECT_EQ(calls[0][QStringLiteral("json")][QStringLiteral("reply")].toObject(),
                      (QJsonObject{{QStringLiteral("in_reply_to_tweet_id"), root}}));
        } else if (shape.textUnits < 140 && !shape.withPicture) {
            // The form's field is signed with the status: the check above passed it.
            EXPECT_TRUE(calls[0][QStringLiteral("form_body")].toString().startsWith(
                QStringLiteral("in_reply_to_status_id=") + root + QStringLiteral("&status=")));
        }
    }
    expectAllVerified();
}

// The server takes a post on its own but answers 403 to one that names an earlier post. The first
// post of each shape therefore goes through, and only the reply is refused.
class RefusingReplyTest : public ReplyTest {
protected:
    static ApiStandin::Options refusing() {
        ApiStandin::Options options;
        options.refuseReplies = true;
        return options;
    }
    RefusingReplyTest() : ReplyTest(refusing()) {}
};

TEST_F(RefusingReplyTest, ARefusedAnswerIsReportedOnceAndPostedOnItsOwn) {
    for (const ReplyShape &shape : ReplyShapes) {
        SCOPED_TRACE(shape.name);
        const auto [id, root] = postReply(shape);
        EXPECT_FALSE(id.isEmpty()) << "nothing is lost";
        // First the refusal, with the id of the post that was to be answered, then the success of
        // the post on its own. A failure of both tries would not end in an Info line.
        ASSERT_EQ(reports.size(), 2);
        const QString refusal =
            QStringLiteral("Error: %1|返信として投稿できないため単独で投稿します "
                           "(返信先 %2): HTTP/1.1 403 Forbidden")
                .arg(QString::fromUtf8(shape.reportName), root);
        EXPECT_TRUE(reports[0].startsWith(refusal)) << reports[0].toStdString();
        EXPECT_EQ(reports[1], report(("Info: " + std::string(shape.reportName)).c_str(), Ok));
        const QList<QJsonObject> calls = postCalls();
        ASSERT_EQ(calls.size(), 2);
        EXPECT_EQ(calls[0][QStringLiteral("reply_to")].toString(), root);
        EXPECT_EQ(calls[0][QStringLiteral("answer")].toInt(), 403);
        // The record must hold a written null: a missing key reads as undefined, for which
        // isNull() is false.
        EXPECT_TRUE(calls[1][QStringLiteral("reply_to")].isNull());
        // v2 records the text of a post it took; the refused one's is in its body.
        const QString refusedText =
            shape.api == TwitterApi::V2
                ? calls[0][QStringLiteral("json")][QStringLiteral("text")].toString()
                : calls[0][QStringLiteral("status")].toString();
        // The second try must carry the same text as the refused one, not a shortened or changed
        // one.
        EXPECT_EQ(calls[1][QStringLiteral("status")].toString(), refusedText);
        if (shape.withPicture) {
            // The picture must come along whole on the second try, all 300 bytes that writePicture
            // made.
            EXPECT_EQ(calls[1][QStringLiteral("media")].toObject()[QStringLiteral("size")].toInt(),
                      300);
        }
    }
    // Covers the refused calls as well: without the reply field the second try needs a signature
    // of its own, and both must verify.
    expectAllVerified();
}

} // namespace
