#pragma once

#include "twitter/accesslog.h"
#include "twitter/httpexchange.h"
#include "twitter/oauthsign.h"
#include "twitter/oauthsigner.h"
#include "twitter/twitterconfig.h"

#include <QString>
#include <functional>
#include <memory>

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
// report; callers that must not lose work wait until Busy() is false.
class TTwitterBot {
public:
    TTwitterBot(const QString &ConsumerKey, const QString &ConsumerSecret,
                TMessageCallBack MessageCallBack, TwitterConfig Config = TwitterConfig::Defaults());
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

    TOAuthStep OAuthStep() const { return FOAuthStep; }
    QString AccessToken() const { return FAccessToken; }
    QString AccessTokenSecret() const { return FAccessTokenSecret; }
    bool Busy() const { return FBusy; }

    // A new access log for that file, switched off until SetLogEnabled(true).
    void SetLogFilename(const QString &Filename);
    void SetLogEnabled(bool Enabled);
    void SetUserAgent(const QString &UserAgent) { FUserAgent = UserAgent; }

private:
    enum TBodyKind { bkNone, bkForm, bkMultipart };
    struct TApiCall {
        QString reportName;
        THTTPMethod method;
        QString path;
        TBodyKind body;
        QString text;
        QString filename; // the picture of a multipart call; empty for none
        bool decodeResult;
    };

    QString RunApiCall(const TApiCall &Call);
    QString CreateSignature(THTTPMethod Method, const QString &URL);
    OAuthFields SigningFields() const;
    HttpRequest SignedRequest(THTTPMethod Method, const QString &Path, HeaderPairs Pairs);
    void AddBody(HttpRequest &Request, const TApiCall &Call) const;
    HttpResult Send(const HttpRequest &Request);
    bool TakeTokenResponse(const HttpResult &Result);
    QString ApiUrl(const QString &Path) const;
    void Report(const QString &Text1, const QString &Text2);

    TwitterConfig FConfig;
    std::unique_ptr<TAccessLog> IdLogFile;
    QString FUserAgent = QStringLiteral("TTwitterBot v1.0");
    TOAuthStep FOAuthStep = osStart;
    QString FConsumerKey;
    QString FConsumerSecret;
    QString FOAuthToken;
    QString FOAuthTokenSecret;
    QString FAccessToken;
    QString FAccessTokenSecret;
    QString FVerifier;
    QString FStatus;
    QString FCallBack;
    QString FNonce;
    QString FTimeStamp;
    TMessageCallBack FMessageCallBack;
    // Prepares itself anew whenever the token it is handed changes.
    TOAuthSigner FSigner;
    bool FBusy = false;
};
