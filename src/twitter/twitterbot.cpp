/*
 * Talks to the Twitter API for one account: it runs the PIN login, reads the timeline and posts
 * text, pictures and replies through API 1.1 or 2. API calls are described by an ApiCall, which
 * callApi signs, gives a body and sends; outcomes go to the message callback, and a failed call
 * returns an empty string. FOAuthStep orders the login: request token, verifier, access token, or
 * SetAccessToken in their place. The F fields hold the values of the signature in progress, so
 * m_busy turns away a call that arrives while another waits in its event loop.
 */
#include "twitter/twitterbot.h"

#include "common/error.h"
#include "common/logfile.h"
#include "common/logplaces.h"
#include "http/httpconnections.h"
#include "http/multipartbody.h"
#include "http/responsetext.h"
#include "http/servervalues.h"
#include "platform/ownfile.h"
#include "twitter/xanswers.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslSocket>

namespace {

const QString PathRequestToken = QStringLiteral("/oauth/request_token");
const QString PathAccessToken = QStringLiteral("/oauth/access_token");
const QString PathConfiguration = QStringLiteral("/1.1/help/configuration.json");
const QString PathHomeTimeline = QStringLiteral("/1.1/statuses/home_timeline.json");
const QString PathUpdate = QStringLiteral("/1.1/statuses/update.json");
const QString PathUpdateWithMedia = QStringLiteral("/1.1/statuses/update_with_media.json");
const QString PathV2Tweets = QStringLiteral("/2/tweets");
const QString PathV2MediaUpload = QStringLiteral("/2/media/upload");
const QString PathV2MediaMetadata = QStringLiteral("/2/media/metadata");

// Said of a picture whose report gives no description of its own.
const QString GeneralPictureDescription = QStringLiteral("地震情報の画像");
// The longest description X keeps.
constexpr int MaxPictureDescription = 1000;
const QString PathV2UsersMe = QStringLiteral("/2/users/me");

const QByteArray FormContentType = "application/x-www-form-urlencoded";

// Marks the client busy for the length of one operation.
class BusyScope {
public:
    explicit BusyScope(bool &flag) : m_flag(flag) { m_flag = true; }
    // Runs on early returns and exceptions too, so the client cannot stay locked. Scopes must not
    // nest: the inner one would clear the flag while the outer operation is still going on.
    ~BusyScope() { m_flag = false; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &m_flag;
};

// Whoever can write to UpImages could leave a FIFO, a device or a link to a
// file elsewhere under a picture's name: only a regular file of ours that
// not everybody may change is read, and none larger than Twitter takes.
QByteArray readPicture(const QString &filename, qint64 maxBytes) {
    const OwnFileRead picture =
        ReadOwnFile(filename, {.forbiddenModeBits = 002, .maxBytes = maxBytes});
    if (picture.status == OwnFileStatus::Missing)
        throw ZentrelError(filename + QStringLiteral(": no such file"));
    if (picture.status == OwnFileStatus::Refused)
        throw ZentrelError(picture.error);
    // An empty array makes PostTweet send the text alone.
    return picture.bytes;
}

// {"text": ..., "media": {"media_ids": [...]}, "reply": {"in_reply_to_tweet_id": ...}},
// the body of a v2 post.
QByteArray v2TweetBody(const QString &text, const QString &mediaId, const QString &replyTo) {
    QJsonObject body{{QStringLiteral("text"), text}};
    // Without an id the whole "media" object is left out, and likewise "reply" below: a plain post
    // is just {"text":"..."}.
    if (!mediaId.isEmpty())
        body.insert(QStringLiteral("media"),
                    QJsonObject{{QStringLiteral("media_ids"), QJsonArray{mediaId}}});
    if (!replyTo.isEmpty())
        body.insert(QStringLiteral("reply"),
                    QJsonObject{{QStringLiteral("in_reply_to_tweet_id"), replyTo}});
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// {"id": ..., "metadata": {"alt_text": {"text": ...}}}: a picture's description.
QByteArray v2MetadataBody(const QString &mediaId, const QString &description) {
    const QJsonObject altText{{QStringLiteral("text"), description}};
    const QJsonObject metadata{{QStringLiteral("alt_text"), altText}};
    return QJsonDocument(
               QJsonObject{{QStringLiteral("id"), mediaId}, {QStringLiteral("metadata"), metadata}})
        .toJson(QJsonDocument::Compact);
}

// Why a token response's value cannot be kept; empty when it can or is missing.
QString tokenValueProblem(const QString &name, const QString &value) {
    const QString problem = value.isEmpty() ? QString() : TokenProblem(value);
    return problem.isEmpty() ? QString() : RefusedServerValue(name, problem);
}

// The access log is given the body in full here, while for a multipart body addBody gives it only
// the size.
void setFormBody(HttpRequest &request, const QByteArray &body) {
    request.headers.append({"Content-Type", FormContentType});
    request.body = body;
    request.bodyForLog = QString::fromUtf8(body);
}

} // namespace

// Does the slow first-time work ahead of the first report: certificates, the TLS library, a
// connection to the host that the chosen API uses, and the signing crypto.
void WarmUpTwitterClient(const TwitterConfig &config) {
    PrepareTlsConfiguration(config.caFile);
    try {
        // The answer does not matter; asking makes Qt load its TLS backend.
        QSslSocket::supportsSsl();
        if (config.connections) {
            const QString host = config.api == TwitterApi::V2 ? config.apiHostV2 : config.apiHost;
            config.connections->warm(QUrl(QStringLiteral("https://") + host + QLatin1Char('/')));
        }
        // A throwaway signer with made-up credentials: one signature runs the crypto library's
        // setup, nothing is sent, and the result is dropped.
        OAuthSigner signer;
        OAuthFields fields;
        fields.consumerKey = fields.consumerSecret = fields.token = fields.tokenSecret =
            QStringLiteral("warm-up");
        signer.createSignature(HttpPost, QStringLiteral("https://localhost/"), fields);
    } catch (const std::exception &) {
        // The first real request reports whatever fails here.
    }
}

TTwitterBot::TTwitterBot(const QString &consumerKey, const QString &consumerSecret,
                         TMessageCallBack messageCallBack, TwitterConfig config)
    : m_config(std::move(config)), FConsumerKey(consumerKey), FConsumerSecret(consumerSecret),
      FMessageCallBack(std::move(messageCallBack)) {
    PrepareTlsConfiguration(m_config.caFile);
}

TTwitterBot::~TTwitterBot() = default;

// Both pairs are set because signing reads FOAuthToken and FOAuthTokenSecret, not the access token
// fields.
void TTwitterBot::SetAccessToken(const QString &AccessToken, const QString &AccessTokenSecret) {
    FAccessToken = AccessToken;
    FOAuthToken = AccessToken;
    FAccessTokenSecret = AccessTokenSecret;
    FOAuthTokenSecret = AccessTokenSecret;
    // A complete pair stands in for the PIN flow; with either half empty the step stays where it
    // was.
    if (!AccessToken.isEmpty() && !AccessTokenSecret.isEmpty())
        FOAuthStep = osAuthorized;
}

void TTwitterBot::SetLogFilename(const QString &fileName) {
    IdLogFile = std::make_unique<AccessLog>(fileName, QStringLiteral("Twitter"));
}

void TTwitterBot::SetLogEnabled(bool enabled) {
    // Without a log the wish is not remembered, so SetLogFilename has to be called first.
    if (IdLogFile)
        IdLogFile->setEnabled(enabled);
}

// ---- The PIN flow -----------------------------------------------------------

void TTwitterBot::GetRequestToken() {
    // A call that comes in from the event loop of a running operation is dropped without a report.
    if (m_busy)
        return;
    BusyScope busy(m_busy);
    // Starting over gives up the old login before anything is sent, so a failure below leaves the
    // client at osStart without tokens. The token secret must be empty for this call as well,
    // because it is part of the signing key.
    FOAuthStep = osStart;
    FOAuthToken.clear();
    FOAuthTokenSecret.clear();
    FAccessToken.clear();
    FAccessTokenSecret.clear();
    // "oob" is OAuth's value for a client without a callback address: the user gets a PIN to type
    // in. It is signed and also written to the header, through withCallback.
    FCallBack = QStringLiteral("oob");
    FStatus.clear();
    FVerifier.clear();

    HttpRequest request =
        signedRequest(HttpPost, PathRequestToken, {.withCallback = true, .withToken = false});
    setFormBody(request, QByteArray());
    const HttpResult result = send(request);
    if (!result.ok) {
        report(TwitterReport::ErrorPrefix + TwitterReport::GetRequestToken, result.error);
        return;
    }
    if (!takeTokenResponse(result, TwitterReport::GetRequestToken)) {
        // One half of the pair may have arrived without the other; neither is kept.
        FOAuthToken.clear();
        FOAuthTokenSecret.clear();
        return;
    }
    FOAuthStep = osRequestTokenReceived;
    report(TwitterReport::InfoPrefix + TwitterReport::GetRequestToken, TwitterReport::Ok);
}

void TTwitterBot::RequestVerifier() {
    if (m_busy || FOAuthStep != osRequestTokenReceived)
        return;
    BusyScope busy(m_busy);
    // A request token is letters and digits: it goes into the URL unencoded.
    const QString url = QStringLiteral("https://") + m_config.webHost +
                        QStringLiteral("/oauth/authorize?oauth_token=") + FOAuthToken;
    // A missing opener, one that returns false and one that throws all end in the same single
    // report. The step stays at osRequestTokenReceived, so the call can be repeated with the same
    // request token.
    try {
        if (!m_config.urlOpener)
            throw ZentrelError(QStringLiteral("No browser is set to open ") + url);
        if (!m_config.urlOpener(url))
            throw ZentrelError(QStringLiteral("The browser could not be started for ") + url);
    } catch (const std::exception &e) {
        report(TwitterReport::ErrorPrefix + TwitterReport::RequestVerifier, ExceptionMessage(e));
        return;
    }
    FOAuthStep = osRequestVerifier;
    report(TwitterReport::InfoPrefix + TwitterReport::RequestVerifier, TwitterReport::Ok);
}

void TTwitterBot::GetAccessToken(const QString &Verifier) {
    if (m_busy || FOAuthStep != osRequestVerifier)
        return;
    BusyScope busy(m_busy);
    FAccessToken.clear();
    FAccessTokenSecret.clear();
    // encodedParameters signs whatever is not empty. The "oob" left from the first call would be
    // signed here but not sent, and the server would compute a different signature.
    FCallBack.clear();
    FStatus.clear();
    // A PIN copied from the browser often brings a blank or a line break along.
    FVerifier = Verifier.trimmed();

    // FOAuthToken and its secret still hold the request token at this point, and the call is
    // signed with them.
    HttpRequest request =
        signedRequest(HttpPost, PathAccessToken, {.withCallback = false, .withToken = true});
    // The PIN goes out unencoded, the same text that was signed.
    setFormBody(request, "oauth_verifier=" + FVerifier.toUtf8());
    const HttpResult result = send(request);
    // The step and the request token are untouched here, so another PIN can be tried.
    if (!result.ok) {
        report(TwitterReport::ErrorPrefix + TwitterReport::GetAccessToken, result.error);
        return;
    }
    if (!takeTokenResponse(result, TwitterReport::GetAccessToken))
        return;
    FOAuthStep = osAuthorized;
    // takeTokenResponse has already put the access token into FOAuthToken, from where later calls
    // are signed; these two fields keep a copy.
    FAccessToken = FOAuthToken;
    FAccessTokenSecret = FOAuthTokenSecret;
    report(TwitterReport::InfoPrefix + TwitterReport::GetAccessToken, TwitterReport::Ok);
}

// Both token calls: true when the answer held a token and its secret. A
// value that cannot be kept (a line break in it, megabytes of it) counts as
// missing and is reported under the call's name.
bool TTwitterBot::takeTokenResponse(const HttpResult &result, const QString &reportName) {
    const QString body = QString::fromUtf8(result.body);
    // The answer overwrites the pair the call was signed with, even when a value is missing, so
    // the request must be signed and sent before this point.
    FOAuthToken = TokenResponseValue(body, QStringLiteral("oauth_token"));
    FOAuthTokenSecret = TokenResponseValue(body, QStringLiteral("oauth_token_secret"));
    QString problem = tokenValueProblem(QStringLiteral("oauth_token"), FOAuthToken);
    if (problem.isEmpty())
        problem = tokenValueProblem(QStringLiteral("oauth_token_secret"), FOAuthTokenSecret);
    if (!problem.isEmpty()) {
        report(TwitterReport::ErrorPrefix + reportName, problem);
        FOAuthToken.clear();
        FOAuthTokenSecret.clear();
        return false;
    }
    return !FOAuthToken.isEmpty() && !FOAuthTokenSecret.isEmpty();
}

// ---- API calls -------------------------------------------------------------

QString TTwitterBot::GetConfiguration() {
    if (m_config.api == TwitterApi::V2)
        return GetConfigurationV2();
    return runApiCall({.reportName = TwitterReport::GetConfiguration,
                       .method = HttpGet,
                       .path = PathConfiguration});
}

QString TTwitterBot::GetTweets() {
    // Asks the 1.1 timeline whichever API is configured, so it goes to apiHost.
    return runApiCall(
        {.reportName = TwitterReport::GetTweets, .method = HttpGet, .path = PathHomeTimeline});
}

QString TTwitterBot::PostTweet(const QString &Text) {
    if (m_config.api == TwitterApi::V2)
        return postV2(Text, QString(), QByteArray());
    // The text goes out as a form field and is therefore part of the signature.
    return runApiCall({.reportName = TwitterReport::PostTweet,
                       .method = HttpPost,
                       .path = PathUpdate,
                       .body = BodyKind::Form,
                       .text = Text,
                       .replyTo = m_inReplyTo});
}

QString TTwitterBot::PostTweetBig(const QString &Text) {
    // v2 takes a JSON body of any length; there is no second form.
    if (m_config.api == TwitterApi::V2)
        return postV2(Text, QString(), QByteArray());
    // Multipart carries the text as raw UTF-8 and leaves it out of the signature. In a form a
    // character such as "地" takes nine bytes (%E5%9C%B0), here three.
    return runApiCall({.reportName = TwitterReport::PostTweetBig,
                       .method = HttpPost,
                       .path = PathUpdate,
                       .body = BodyKind::Multipart,
                       .text = Text,
                       .replyTo = m_inReplyTo});
}

QString TTwitterBot::PostTweet(const QString &Text, const QString &Filename) {
    // The flag is only read here, not set: the posting methods called below open a BusyScope of
    // their own.
    if (m_busy || FOAuthStep != osAuthorized)
        return {};
    QByteArray picture;
    if (!Filename.isEmpty()) {
        // A warning matters more than its picture: without one it goes out all the same.
        try {
            picture = readPicture(Filename, m_config.maxPictureBytes);
        } catch (const std::exception &e) {
            report(TwitterReport::ErrorPrefix + TwitterReport::PostTweetMedia,
                   TwitterMessage::PictureLeftOut.arg(ExceptionMessage(e)));
        }
    }
    // Covers no file name, a picture that could not be read and an empty one. size() counts UTF-16
    // units: 139 go out as a form, 140 as multipart.
    if (Filename.isEmpty() || picture.isEmpty())
        return Text.size() >= 140 ? PostTweetBig(Text) : PostTweet(Text);
    if (m_config.api == TwitterApi::V2)
        return postV2(Text, Filename, picture);
    return runApiCall({.reportName = TwitterReport::PostTweetMedia,
                       .method = HttpPost,
                       .path = PathUpdateWithMedia,
                       .body = BodyKind::Multipart,
                       .text = Text,
                       .filename = Filename,
                       .picture = picture,
                       .replyTo = m_inReplyTo});
}

QString TTwitterBot::runApiCall(const ApiCall &call) {
    // A call that is not possible now ends without a report, and the caller sees just the empty
    // string.
    if (!canCall())
        return {};
    BusyScope busy(m_busy);
    HttpResult result;
    QString error;
    if (!callPost(call, result, error)) {
        report(TwitterReport::ErrorPrefix + call.reportName, error);
        return {};
    }
    report(TwitterReport::InfoPrefix + call.reportName, TwitterReport::Ok);
    // JSON answers come back as sent: a "%" in them is text, not an escape.
    return QString::fromUtf8(result.body);
}

// Signs and sends one call, filling result and, on failure, error. It neither takes the busy flag
// nor reports that error, so postV2 can chain several calls under one flag and choose what to
// report.
bool TTwitterBot::callApi(const ApiCall &call, HttpResult &result, QString &error) {
    // Left over from the PIN flow, these would be signed although the request does not carry them.
    FCallBack.clear();
    FVerifier.clear();
    // Only a form body is signed; a JSON or multipart one is not.
    FStatus = call.body == BodyKind::Form ? call.text : QString();
    // The reply id is encoded here because the signer expects it encoded already; the status is
    // encoded during signing.
    FInReplyTo = call.body == BodyKind::Form ? PercentEncode(call.replyTo) : QString();
    // Stops before anything is signed or sent, and result stays as the caller passed it.
    if (call.text.contains(QChar(0))) {
        error = LogMessage::NulInText;
        return false;
    }

    // Signing has to come before addBody: it replaces FStatus by the encoded text, which addBody
    // then copies into the form.
    HttpRequest request =
        signedRequest(call.method, call.path, {.withCallback = false, .withToken = true});
    try {
        addBody(request, call);
    } catch (const std::exception &e) {
        error = ExceptionMessage(e);
        return false;
    }
    result = send(request);
    // Read before the outcome is checked, so that the limits in an error answer are kept too.
    keepDailyLimits(call, result);
    if (!result.ok)
        error = XFailureMessage(result, call.path.startsWith(QStringLiteral("/2/")),
                                QDateTime::currentSecsSinceEpoch());
    return result.ok;
}

void TTwitterBot::keepDailyLimits(const ApiCall &call, const HttpResult &result) {
    // Answers to other calls, such as a picture's upload or the timeline, must not overwrite the
    // limits kept for posting.
    if (call.path != PathV2Tweets && call.path != PathUpdate && call.path != PathUpdateWithMedia)
        return;
    const XDailyLimits daily = XDailyLimitsFromAnswer(result);
    // An answer that names no limits leaves the last known ones in place.
    if (daily.known())
        m_daily = daily;
}

// Sends a post and, if the server refuses it because of the post it replies to, sends it once more
// as an ordinary post. The call is taken by value, since the reply id is cleared for the second
// try.
bool TTwitterBot::callPost(ApiCall call, HttpResult &result, QString &error) {
    if (callApi(call, result, error))
        return true;
    // Any other failure is final, and error keeps its message for the caller to report.
    if (call.replyTo.isEmpty() || !IsReplyRefused(result))
        return false;
    report(TwitterReport::ErrorPrefix + call.reportName,
           LogMessage::ReplyRefused.arg(call.replyTo, error));
    call.replyTo.clear();
    error.clear();
    // callApi signs afresh, so the second try has its own nonce and time stamp. Its result and
    // error replace those of the first.
    return callApi(call, result, error);
}

// A v2 post: the picture first, when there is one, then the post naming it.
// One report for the whole, under the name the 1.1 call of the same kind has.
QString TTwitterBot::postV2(const QString &Text, const QString &Filename,
                            const QByteArray &picture) {
    if (!canCall())
        return {};
    // Held over the upload, the description and the post, so no other call can slip in between
    // them.
    BusyScope busy(m_busy);
    const bool withPicture = !Filename.isEmpty();
    const QString reportName =
        withPicture ? TwitterReport::PostTweetMedia
                    : (Text.size() >= 140 ? TwitterReport::PostTweetBig : TwitterReport::PostTweet);
    // callApi makes the same check, but only after the picture would have been uploaded for a post
    // that cannot go out.
    if (Text.contains(QChar(0))) {
        report(TwitterReport::ErrorPrefix + reportName, LogMessage::NulInText);
        return {};
    }
    HttpResult result;
    QString error;
    QString mediaId;
    // The upload has to come first, as it yields the id that the description and the post refer
    // to. If it fails, nothing is posted; a failed description does not stop the post.
    if (withPicture) {
        if (!uploadV2Picture(Filename, picture, reportName, mediaId))
            return {};
        describeV2Picture(mediaId, reportName);
    }
    if (!callPost({.reportName = reportName,
                   .method = HttpPost,
                   .path = PathV2Tweets,
                   .body = BodyKind::Json,
                   .text = Text,
                   .mediaId = mediaId,
                   .replyTo = m_inReplyTo},
                  result, error)) {
        report(TwitterReport::ErrorPrefix + reportName, error);
        return {};
    }
    report(TwitterReport::InfoPrefix + reportName, TwitterReport::Ok);
    return QString::fromUtf8(result.body);
}

// False, with one report, when the upload failed.
bool TTwitterBot::uploadV2Picture(const QString &Filename, const QByteArray &picture,
                                  const QString &reportName, QString &mediaId) {
    HttpResult result;
    QString error;
    if (!callApi({.method = HttpPost,
                  .path = PathV2MediaUpload,
                  .body = BodyKind::V2Media,
                  .filename = Filename,
                  .picture = picture},
                 result, error)) {
        report(TwitterReport::ErrorPrefix + reportName, error);
        return false;
    }
    mediaId = V2DataId(result.body);
    // A successful answer without an id counts as a failure: v2TweetBody would leave an empty id
    // out, and the post would appear without its picture and without a word about it.
    if (mediaId.isEmpty()) {
        report(TwitterReport::ErrorPrefix + reportName,
               QStringLiteral("the picture's upload answered without an id"));
        return false;
    }
    return true;
}

// A picture without its description is still worth posting: a refusal costs one line.
void TTwitterBot::describeV2Picture(const QString &mediaId, const QString &reportName) {
    const QString description =
        m_pictureDescription.isEmpty() ? GeneralPictureDescription : m_pictureDescription;
    HttpResult result;
    QString error;
    // The description travels in the text field, which addBody writes as alt_text for this kind of
    // body. left() cuts after 1000 UTF-16 units and leaves a shorter text whole.
    if (!callApi({.method = HttpPost,
                  .path = PathV2MediaMetadata,
                  .body = BodyKind::V2MediaMetadata,
                  .text = description.left(MaxPictureDescription),
                  .mediaId = mediaId},
                 result, error))
        report(TwitterReport::ErrorPrefix + reportName,
               TwitterMessage::PictureUndescribed.arg(error));
}

// With v2 the check names the account: "name (@username)".
QString TTwitterBot::GetConfigurationV2() {
    if (!canCall())
        return {};
    BusyScope busy(m_busy);
    HttpResult result;
    QString error;
    // The status is checked before V2UserLine reads the body, so an error answer is not taken for
    // an account.
    if (!callApi({.method = HttpGet, .path = PathV2UsersMe}, result, error)) {
        report(TwitterReport::ErrorPrefix + TwitterReport::GetConfiguration, error);
        return {};
    }
    report(TwitterReport::InfoPrefix + TwitterReport::GetConfiguration, TwitterReport::Ok);
    return V2UserLine(result.body);
}

void TTwitterBot::addBody(HttpRequest &request, const ApiCall &call) const {
    if (call.body == BodyKind::Form) {
        // FStatus holds the encoded text that was signed; it is sent as it stands.
        const QByteArray reply = FInReplyTo.isEmpty()
                                     ? QByteArray()
                                     : "in_reply_to_status_id=" + FInReplyTo.toLatin1() + "&";
        // Both values are percent-encoded and so pure ASCII, which toLatin1 keeps intact. Reply id
        // 12 with the text "a b" gives in_reply_to_status_id=12&status=a%20b.
        setFormBody(request, reply + "status=" + FStatus.toLatin1());
        return;
    }
    if (call.body == BodyKind::Json || call.body == BodyKind::V2MediaMetadata) {
        request.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
        request.body = call.body == BodyKind::Json
                           ? v2TweetBody(call.text, call.mediaId, call.replyTo)
                           : v2MetadataBody(call.mediaId, call.text);
        request.bodyForLog = QString::fromUtf8(request.body);
        return;
    }
    // Any other kind leaves the request without a body and without a Content-Type.
    if (call.body != BodyKind::Multipart && call.body != BodyKind::V2Media)
        return;
    MultipartBody multipart;
    if (call.body == BodyKind::V2Media) {
        // Only the last part of the path is sent: /a/b.png goes out as b.png.
        multipart.addFile("media", QFileInfo(call.filename).fileName(), call.picture);
        multipart.addText("media_category", QStringLiteral("tweet_image"));
    } else {
        multipart.addText("status", call.text);
        if (!call.replyTo.isEmpty())
            multipart.addText("in_reply_to_status_id", call.replyTo);
        if (!call.filename.isEmpty())
            multipart.addFile("media[]", QFileInfo(call.filename).fileName(), call.picture);
    }
    // Must come from the same object as the body, because the header names the boundary that
    // separates the parts.
    request.headers.append({"Content-Type", multipart.contentType()});
    request.body = multipart.finish();
    // The body may hold a picture's raw bytes, so the log gets its size instead.
    request.bodyForLog = QStringLiteral("(multipart body, %1 bytes)").arg(request.body.size());
}

// ---- Signing and sending ---------------------------------------------------

QString TTwitterBot::CreateSignature(HttpMethod Method, const QString &URL) {
    // Works on a copy of the fields, which createSignature changes: it draws the nonce and time
    // stamp and encodes the status.
    OAuthFields fields = signingFields();
    QString result;
    try {
        result = m_signer.createSignature(Method, URL, fields).signature;
    } catch (const std::exception &e) {
        report(TwitterReport::ErrorPrefix + TwitterReport::CreateSignature, ExceptionMessage(e));
    }
    // Copied back because the header and the form body must carry exactly what was signed. FStatus
    // is now encoded, so it has to be set anew before the next signature; signed again as it is,
    // "a b" would go from a%20b to a%2520b.
    FNonce = fields.nonce;
    FTimeStamp = fields.timeStamp;
    FStatus = fields.status;
    return result;
}

OAuthFields TTwitterBot::signingFields() const {
    OAuthFields fields;
    fields.consumerKey = FConsumerKey;
    fields.consumerSecret = FConsumerSecret;
    // The request token during the PIN flow, the access token once authorized.
    fields.token = FOAuthToken;
    fields.tokenSecret = FOAuthTokenSecret;
    fields.verifier = FVerifier;
    fields.callback = FCallBack;
    fields.status = FStatus;
    fields.inReplyToStatusId = FInReplyTo;
    fields.nonce = FNonce;
    fields.timeStamp = FTimeStamp;
    return fields;
}

HttpRequest TTwitterBot::signedRequest(HttpMethod method, const QString &path, HeaderPairs pairs) {
    // The same string is signed and requested. A query added afterwards would not be covered,
    // since the signer takes its parameters from the fields alone.
    const QString url = apiUrl(path);
    // Must run before the headers are put together: signingFields reads the nonce and time stamp
    // that this call stores.
    const QString signature = CreateSignature(method, url);
    HttpRequest request;
    request.method = HTTPMethodNames[method];
    request.url = QUrl(url);
    request.headers = {
        {"User-Agent", m_userAgent.toUtf8()},
        {"Accept", "*/*"},
        {"Authorization", m_signer.authorizationHeader(signingFields(), signature, pairs)},
    };
    return request;
}

HttpResult TTwitterBot::send(const HttpRequest &request) {
    HttpSettings settings;
    settings.caFile = m_config.caFile;
    settings.timeoutMs = m_config.timeoutMs;
    settings.budget = m_budget;
    settings.connections = m_config.connections;
    // The log pointer is null until SetLogFilename has been called, which SendHttpRequest accepts.
    return SendHttpRequest(request, settings, IdLogFile.get());
}

QString TTwitterBot::apiUrl(const QString &path) const {
    // The path alone decides the host, so a v2 path must begin with "/2/"; callApi uses the same
    // prefix to word a failure.
    const bool v2 = path.startsWith(QStringLiteral("/2/"));
    return QStringLiteral("https://") + (v2 ? m_config.apiHostV2 : m_config.apiHost) + path;
}

void TTwitterBot::report(const QString &Text1, const QString &Text2) {
    // Without a callback, reports are dropped and the operations run as usual.
    if (!FMessageCallBack)
        return;
    try {
        FMessageCallBack(Text1, Text2);
    } catch (const std::exception &e) {
        // The owner's handler failed; the operation itself still must not throw.
        try {
            // If the error log cannot be written either, that failure is swallowed, as there is
            // nowhere left to report it.
            WriteErrorLog(LogPlace::TwitterBotReport, ExceptionMessage(e));
        } catch (const std::exception &) {
        }
    }
}
