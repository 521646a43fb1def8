#pragma once

#include "http/accesslog.h"
#include "http/httpexchange.h"
#include "twitter/oauthsign.h"
#include "twitter/oauthsigner.h"
#include "twitter/twitterconfig.h"
#include "twitter/xanswers.h"

#include <QString>
#include <functional>
#include <memory>

// Loads what the first request would otherwise load on its way (the TLS
// backend, the trusted certificates, the HMAC), on the calling thread, and
// opens the kept connection to the posting host when the config has kept
// connections. Never throws.
void WarmUpTwitterClient(const TwitterConfig &config);

// The authorization step of the PIN flow.
enum TOAuthStep : quint8 { osStart, osRequestTokenReceived, osRequestVerifier, osAuthorized };

// The owner's report sink: Text1 is "Info: " or "Error: " and the operation's
// name, Text2 "OK" or the error's message. May be unset.
using TMessageCallBack = std::function<void(const QString &Text1, const QString &Text2)>;

// The client of the Twitter API: signs every request with OAuth 1.0a, runs
// the PIN authorization flow and posts. Operations block in a nested event
// loop until the answer or a time-out, raise nothing and report through the
// callback. A call made while another one is under way (from a timer or a
// click during the wait) returns at once, empty, without a request or a
// report; callers that must not lose work wait until busy() is false.
class TTwitterBot {
public:
    TTwitterBot(const QString &consumerKey, const QString &consumerSecret,
                TMessageCallBack messageCallBack, TwitterConfig config = TwitterConfig::defaults());
    ~TTwitterBot();
    TTwitterBot(const TTwitterBot &) = delete;
    TTwitterBot &operator=(const TTwitterBot &) = delete;

    // Installs a stored token without asking the server.
    void SetAccessToken(const QString &AccessToken, const QString &AccessTokenSecret);

    QString GetConfiguration();
    void GetRequestToken();
    void RequestVerifier();
    void GetAccessToken(const QString &Verifier);
    QString PostTweet(const QString &Text);
    QString PostTweet(const QString &Text, const QString &Filename);
    QString PostTweetBig(const QString &Text);
    QString GetTweets();
    // The posts after this answer that post (an id a post call returned);
    // empty for posts on their own. A refused answer goes out on its own
    // after one error report, so nothing is lost.
    void SetInReplyTo(const QString &postId) { m_inReplyTo = postId; }
    // What the picture of the next post shows, for readers who cannot see it
    // (v2; 1.1's one-call picture post takes no description). Empty: a
    // general description.
    void SetPictureDescription(const QString &text) { m_pictureDescription = text; }
    // What the requests after this may spend (a report's age limit,
    // Zentrel's end); unbounded unless set.
    void SetBudget(const ExchangeBudget &budget) { m_budget = budget; }

    // The API that posts and checks the account; the PIN flow is the same for both.
    TwitterApi api() const { return m_config.api; }
    void setApi(TwitterApi api) { m_config.api = api; }

    TOAuthStep OAuthStep() const { return FOAuthStep; }
    QString AccessToken() const { return FAccessToken; }
    QString AccessTokenSecret() const { return FAccessTokenSecret; }
    bool busy() const { return m_busy; }
    // X's 24-hour post counts as the latest answer of a post gave them;
    // unknown until one carried them.
    XDailyLimits dailyLimits() const { return m_daily; }

    // A new access log for that file, switched off until SetLogEnabled(true).
    void SetLogFilename(const QString &fileName);
    void SetLogEnabled(bool enabled);
    void SetUserAgent(const QString &userAgent) { m_userAgent = userAgent; }

private:
    enum class BodyKind { None, Form, Multipart, Json, V2Media, V2MediaMetadata };
    struct ApiCall {
        QString reportName;
        HttpMethod method = HttpGet;
        QString path;
        BodyKind body = BodyKind::None;
        QString text;
        QString filename;   // the picture of a multipart call; empty for none
        QByteArray picture; // its bytes, read before the call
        QString mediaId;    // the uploaded picture of a v2 post or its description
        QString replyTo;    // the post a post call answers; empty for none
    };

    QString runApiCall(const ApiCall &call);
    // Signs and sends; reports nothing. False with the failure's text in error.
    bool callApi(const ApiCall &call, HttpResult &result, QString &error);
    // Keeps the 24-hour counts a post's answer carries.
    void keepDailyLimits(const ApiCall &call, const HttpResult &result);
    // callApi for a post; a refused answer is reported and sent on its own.
    bool callPost(ApiCall call, HttpResult &result, QString &error);
    QString postV2(const QString &Text, const QString &Filename, const QByteArray &picture);
    bool uploadV2Picture(const QString &Filename, const QByteArray &picture,
                         const QString &reportName, QString &mediaId);
    void describeV2Picture(const QString &mediaId, const QString &reportName);
    QString GetConfigurationV2();
    bool canCall() const { return !m_busy && FOAuthStep == osAuthorized; }
    QString CreateSignature(HttpMethod Method, const QString &URL);
    OAuthFields signingFields() const;
    HttpRequest signedRequest(HttpMethod method, const QString &path, HeaderPairs pairs);
    void addBody(HttpRequest &request, const ApiCall &call) const;
    HttpResult send(const HttpRequest &request);
    bool takeTokenResponse(const HttpResult &result, const QString &reportName);
    QString apiUrl(const QString &path) const;
    void report(const QString &Text1, const QString &Text2);

    TwitterConfig m_config;
    std::unique_ptr<AccessLog> IdLogFile;
    QString m_userAgent = QStringLiteral("TTwitterBot v1.0");
    TOAuthStep FOAuthStep = osStart;
    QString FConsumerKey;
    QString FConsumerSecret;
    QString FOAuthToken;
    QString FOAuthTokenSecret;
    QString FAccessToken;
    QString FAccessTokenSecret;
    QString FVerifier;
    QString FStatus;
    QString FInReplyTo; // percent-encoded, for the signature and the form
    QString m_inReplyTo;
    QString m_pictureDescription;
    QString FCallBack;
    QString FNonce;
    QString FTimeStamp;
    TMessageCallBack FMessageCallBack;
    // Prepares itself anew whenever the token it is handed changes.
    OAuthSigner m_signer;
    ExchangeBudget m_budget;
    XDailyLimits m_daily;
    bool m_busy = false;
};
