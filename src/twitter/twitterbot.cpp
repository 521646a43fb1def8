#include "twitter/twitterbot.h"

#include "common/error.h"
#include "common/logfile.h"
#include "twitter/multipartbody.h"
#include "twitter/responsetext.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString PathRequestToken = QStringLiteral("/oauth/request_token");
const QString PathAccessToken = QStringLiteral("/oauth/access_token");
const QString PathConfiguration = QStringLiteral("/1.1/help/configuration.json");
const QString PathHomeTimeline = QStringLiteral("/1.1/statuses/home_timeline.json");
const QString PathUpdate = QStringLiteral("/1.1/statuses/update.json");
const QString PathUpdateWithMedia = QStringLiteral("/1.1/statuses/update_with_media.json");

const QByteArray FormContentType = "application/x-www-form-urlencoded";

// Marks the client busy for the length of one operation.
class TBusyScope {
public:
    explicit TBusyScope(bool &flag) : FFlag(flag) { FFlag = true; }
    ~TBusyScope() { FFlag = false; }
    TBusyScope(const TBusyScope &) = delete;
    TBusyScope &operator=(const TBusyScope &) = delete;

private:
    bool &FFlag;
};

QByteArray readPicture(const QString &filename) {
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly))
        throw ZentrelError(filename + QStringLiteral(": ") + file.errorString());
    return file.readAll();
}

void setFormBody(HttpRequest &request, const QByteArray &body) {
    request.headers.append({"Content-Type", FormContentType});
    request.body = body;
    request.bodyForLog = QString::fromUtf8(body);
}

} // namespace

TTwitterBot::TTwitterBot(const QString &ConsumerKey, const QString &ConsumerSecret,
                         TMessageCallBack MessageCallBack, TwitterConfig Config)
    : FConfig(std::move(Config)), FConsumerKey(ConsumerKey), FConsumerSecret(ConsumerSecret),
      FMessageCallBack(std::move(MessageCallBack)) {
    PrepareTlsConfiguration(FConfig.caFile);
}

TTwitterBot::~TTwitterBot() = default;

void TTwitterBot::SetAccessToken(const QString &AccessToken, const QString &AccessTokenSecret) {
    FAccessToken = AccessToken;
    FOAuthToken = AccessToken;
    FAccessTokenSecret = AccessTokenSecret;
    FOAuthTokenSecret = AccessTokenSecret;
    if (!AccessToken.isEmpty() && !AccessTokenSecret.isEmpty())
        FOAuthStep = osAuthorized;
}

void TTwitterBot::SetLogFilename(const QString &Filename) {
    IdLogFile = std::make_unique<TAccessLog>(Filename);
}

void TTwitterBot::SetLogEnabled(bool Enabled) {
    if (IdLogFile)
        IdLogFile->SetEnabled(Enabled);
}

// ---- The PIN flow -----------------------------------------------------------

void TTwitterBot::GetRequestToken() {
    if (FBusy)
        return;
    TBusyScope busy(FBusy);
    FOAuthStep = osStart;
    FOAuthToken.clear();
    FOAuthTokenSecret.clear();
    FAccessToken.clear();
    FAccessTokenSecret.clear();
    FCallBack = QStringLiteral("oob");
    FStatus.clear();
    FVerifier.clear();

    HttpRequest request = SignedRequest(hmPOST, PathRequestToken, {true, false});
    setFormBody(request, QByteArray());
    const HttpResult result = Send(request);
    if (!result.ok) {
        Report(QStringLiteral("Error: GetRequestToken"), result.error);
        return;
    }
    if (!TakeTokenResponse(result)) {
        FOAuthToken.clear();
        FOAuthTokenSecret.clear();
        return;
    }
    FOAuthStep = osRequestTokenReceived;
    Report(QStringLiteral("Info: GetRequestToken"), QStringLiteral("OK"));
}

void TTwitterBot::RequestVerifier() {
    if (FBusy || FOAuthStep != osRequestTokenReceived)
        return;
    TBusyScope busy(FBusy);
    // A request token is letters and digits: it goes into the URL unencoded.
    const QString url = QStringLiteral("https://") + FConfig.webHost +
                        QStringLiteral("/oauth/authorize?oauth_token=") + FOAuthToken;
    try {
        if (!FConfig.urlOpener)
            throw ZentrelError(QStringLiteral("No browser is set to open ") + url);
        if (!FConfig.urlOpener(url))
            throw ZentrelError(QStringLiteral("The browser could not be started for ") + url);
    } catch (const std::exception &e) {
        Report(QStringLiteral("Error: RequestVerifier"), ExceptionMessage(e));
        return;
    }
    FOAuthStep = osRequestVerifier;
    Report(QStringLiteral("Info: RequestVerifier"), QStringLiteral("OK"));
}

void TTwitterBot::GetAccessToken(const QString &Verifier) {
    if (FBusy || FOAuthStep != osRequestVerifier)
        return;
    TBusyScope busy(FBusy);
    FAccessToken.clear();
    FAccessTokenSecret.clear();
    FCallBack.clear();
    FStatus.clear();
    FVerifier = Verifier;

    HttpRequest request = SignedRequest(hmPOST, PathAccessToken, {false, true});
    // The PIN goes out as typed, the same text that was signed.
    setFormBody(request, "oauth_verifier=" + FVerifier.toUtf8());
    const HttpResult result = Send(request);
    if (!result.ok) {
        Report(QStringLiteral("Error: GetAccessToken"), result.error);
        return;
    }
    if (!TakeTokenResponse(result))
        return;
    FOAuthStep = osAuthorized;
    FAccessToken = FOAuthToken;
    FAccessTokenSecret = FOAuthTokenSecret;
    Report(QStringLiteral("Info: GetAccessToken"), QStringLiteral("OK"));
}

// Both token calls: true when the answer held a token and its secret.
bool TTwitterBot::TakeTokenResponse(const HttpResult &Result) {
    const QString body = QString::fromUtf8(Result.body);
    FOAuthToken = TokenResponseValue(body, QStringLiteral("oauth_token"));
    FOAuthTokenSecret = TokenResponseValue(body, QStringLiteral("oauth_token_secret"));
    return !FOAuthToken.isEmpty() && !FOAuthTokenSecret.isEmpty();
}

// ---- API calls -------------------------------------------------------------

QString TTwitterBot::GetConfiguration() {
    return RunApiCall(
        {QStringLiteral("GetConfiguration"), hmGET, PathConfiguration, bkNone, {}, {}, true});
}

QString TTwitterBot::GetTweets() {
    return RunApiCall({QStringLiteral("GetTweets"), hmGET, PathHomeTimeline, bkNone, {}, {}, true});
}

QString TTwitterBot::PostTweet(const QString &Text) {
    return RunApiCall({QStringLiteral("PostTweet"), hmPOST, PathUpdate, bkForm, Text, {}, false});
}

QString TTwitterBot::PostTweetBig(const QString &Text) {
    return RunApiCall(
        {QStringLiteral("PostTweetBig"), hmPOST, PathUpdate, bkMultipart, Text, {}, false});
}

QString TTwitterBot::PostTweet(const QString &Text, const QString &Filename) {
    if (FBusy || FOAuthStep != osAuthorized)
        return {};
    if (Filename.isEmpty())
        return Text.size() >= 140 ? PostTweetBig(Text) : PostTweet(Text);
    return RunApiCall({QStringLiteral("PostTweet/Media"), hmPOST, PathUpdateWithMedia, bkMultipart,
                       Text, Filename, false});
}

QString TTwitterBot::RunApiCall(const TApiCall &Call) {
    if (FBusy || FOAuthStep != osAuthorized)
        return {};
    TBusyScope busy(FBusy);
    FCallBack.clear();
    FVerifier.clear();
    FStatus = Call.body == bkForm ? Call.text : QString();

    HttpRequest request = SignedRequest(Call.method, Call.path, {false, true});
    try {
        AddBody(request, Call);
    } catch (const std::exception &e) {
        Report(QStringLiteral("Error: ") + Call.reportName, ExceptionMessage(e));
        return {};
    }
    const HttpResult result = Send(request);
    if (!result.ok) {
        Report(QStringLiteral("Error: ") + Call.reportName, result.error);
        return {};
    }
    Report(QStringLiteral("Info: ") + Call.reportName, QStringLiteral("OK"));
    return Call.decodeResult ? PercentDecodeResponse(result.body) : QString::fromUtf8(result.body);
}

// Throws when the picture cannot be read; nothing has been sent then.
void TTwitterBot::AddBody(HttpRequest &Request, const TApiCall &Call) const {
    if (Call.body == bkForm) {
        // FStatus holds the encoded text that was signed; it is sent as it stands.
        setFormBody(Request, "status=" + FStatus.toLatin1());
        return;
    }
    if (Call.body != bkMultipart)
        return;
    TMultipartBody multipart;
    multipart.AddText("status", Call.text);
    if (!Call.filename.isEmpty())
        multipart.AddFile("media[]", QFileInfo(Call.filename).fileName(),
                          readPicture(Call.filename));
    Request.headers.append({"Content-Type", multipart.ContentType()});
    Request.body = multipart.Finish();
    Request.bodyForLog = QStringLiteral("(multipart body, %1 bytes)").arg(Request.body.size());
}

// ---- Signing and sending ---------------------------------------------------

QString TTwitterBot::CreateSignature(THTTPMethod Method, const QString &URL) {
    OAuthFields fields = SigningFields();
    QString result;
    try {
        result = FSigner.CreateSignature(Method, URL, fields).signature;
    } catch (const std::exception &e) {
        Report(QStringLiteral("Error: CreateSignature"), ExceptionMessage(e));
    }
    FNonce = fields.nonce;
    FTimeStamp = fields.timeStamp;
    FStatus = fields.status;
    return result;
}

OAuthFields TTwitterBot::SigningFields() const {
    OAuthFields fields;
    fields.consumerKey = FConsumerKey;
    fields.consumerSecret = FConsumerSecret;
    fields.token = FOAuthToken;
    fields.tokenSecret = FOAuthTokenSecret;
    fields.verifier = FVerifier;
    fields.callback = FCallBack;
    fields.status = FStatus;
    fields.nonce = FNonce;
    fields.timeStamp = FTimeStamp;
    return fields;
}

HttpRequest TTwitterBot::SignedRequest(THTTPMethod Method, const QString &Path, HeaderPairs Pairs) {
    const QString url = ApiUrl(Path);
    const QString signature = CreateSignature(Method, url);
    HttpRequest request;
    request.method = HTTPMethodNames[Method];
    request.url = QUrl(url);
    request.headers = {
        {"User-Agent", FUserAgent.toUtf8()},
        {"Accept", "*/*"},
        {"Authorization", FSigner.AuthorizationHeader(SigningFields(), signature, Pairs)},
    };
    return request;
}

HttpResult TTwitterBot::Send(const HttpRequest &Request) {
    return SendHttpRequest(Request, {FConfig.caFile, FConfig.timeoutMs}, IdLogFile.get());
}

QString TTwitterBot::ApiUrl(const QString &Path) const {
    return QStringLiteral("https://") + FConfig.apiHost + Path;
}

void TTwitterBot::Report(const QString &Text1, const QString &Text2) {
    if (!FMessageCallBack)
        return;
    try {
        FMessageCallBack(Text1, Text2);
    } catch (const std::exception &e) {
        // The owner's handler failed; the operation itself still must not throw.
        try {
            WriteErrorLog(QStringLiteral("TTwitterBot.Report"), ExceptionMessage(e));
        } catch (const std::exception &) {
        }
    }
}
