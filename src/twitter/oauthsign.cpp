#include "twitter/oauthsign.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

const char *const HTTPMethodNames[2] = {"GET", "POST"};

namespace {

const char NonceChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int NonceLength = 32;
constexpr int NonceCharCount = 62;

// QByteArray's default unreserved set is exactly RFC 3986's: A-Z a-z 0-9 - . _ ~
QString percentEncodeBytes(const QByteArray &bytes) {
    return QString::fromLatin1(bytes.toPercentEncoding());
}

} // namespace

QString PercentEncode(const QString &text) {
    // For ASCII text, encoding the UTF-8 bytes is the same as encoding each code unit.
    return percentEncodeBytes(text.toUtf8());
}

QString PercentEncodeUTF8(const QString &text) { return percentEncodeBytes(text.toUtf8()); }

QString CreateNonce() {
    QString nonce;
    nonce.reserve(NonceLength);
    QRandomGenerator *random = QRandomGenerator::global();
    for (int i = 0; i < NonceLength; ++i)
        nonce += QLatin1Char(NonceChars[random->bounded(NonceCharCount)]);
    return nonce;
}

QString CreateTimeStamp(const Clock &clock) {
    // Integer division truncates toward zero, also before 1970.
    return QString::number(clock.now().toMSecsSinceEpoch() / 1000);
}

QString SignHMACSHA1(const QString &text, const QString &key) {
    const QByteArray digest = QMessageAuthenticationCode::hash(text.toUtf8(), key.toUtf8(),
                                                               QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toBase64());
}

void AddSignatureParam(QString &params, const QString &name, const QString &value) {
    if (value.isEmpty())
        return;
    if (!params.isEmpty())
        params += QLatin1Char('&');
    params += name + QLatin1Char('=') + value;
}

void AddHeaderParam(QString &header, const QString &name, const QString &value) {
    if (!header.isEmpty())
        header += QLatin1String(", ");
    header += name + QLatin1String("=\"") + value + QLatin1Char('"');
}

OAuthSignature SignOAuthRequest(THTTPMethod method, const QString &url, const OAuthFields &fields) {
    // Pairs in byte order of their names; empty values are left out.
    QString params;
    AddSignatureParam(params, QStringLiteral("oauth_callback"), fields.callback);
    AddSignatureParam(params, QStringLiteral("oauth_consumer_key"), PercentEncode(fields.consumerKey));
    AddSignatureParam(params, QStringLiteral("oauth_nonce"), fields.nonce);
    AddSignatureParam(params, QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1"));
    AddSignatureParam(params, QStringLiteral("oauth_timestamp"), fields.timeStamp);
    AddSignatureParam(params, QStringLiteral("oauth_token"), PercentEncode(fields.token));
    AddSignatureParam(params, QStringLiteral("oauth_verifier"), fields.verifier);
    AddSignatureParam(params, QStringLiteral("oauth_version"), QStringLiteral("1.0"));
    AddSignatureParam(params, QStringLiteral("status"), fields.status);

    OAuthSignature result;
    result.baseString = QLatin1String(HTTPMethodNames[method]) + QLatin1Char('&') +
                        PercentEncode(url) + QLatin1Char('&') + PercentEncode(params);
    const QString key =
        PercentEncode(fields.consumerSecret) + QLatin1Char('&') + PercentEncode(fields.tokenSecret);
    result.signature = PercentEncode(SignHMACSHA1(result.baseString, key));
    return result;
}

OAuthSignature CreateSignatureFor(THTTPMethod method, const QString &url, OAuthFields &fields) {
    fields.nonce = CreateNonce();
    fields.timeStamp = CreateTimeStamp();
    fields.status = PercentEncodeUTF8(fields.status);
    return SignOAuthRequest(method, url, fields);
}

QString AuthorizationHeader(const OAuthFields &fields, const QString &signature, HeaderPairs pairs) {
    QString header;
    if (pairs.withCallback)
        AddHeaderParam(header, QStringLiteral("oauth_callback"), fields.callback);
    AddHeaderParam(header, QStringLiteral("oauth_consumer_key"), fields.consumerKey);
    AddHeaderParam(header, QStringLiteral("oauth_nonce"), fields.nonce);
    AddHeaderParam(header, QStringLiteral("oauth_signature"), signature);
    AddHeaderParam(header, QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1"));
    AddHeaderParam(header, QStringLiteral("oauth_timestamp"), fields.timeStamp);
    if (pairs.withToken)
        AddHeaderParam(header, QStringLiteral("oauth_token"), PercentEncode(fields.token));
    AddHeaderParam(header, QStringLiteral("oauth_version"), QStringLiteral("1.0"));
    return QStringLiteral("OAuth ") + header;
}
