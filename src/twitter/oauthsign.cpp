#include "twitter/oauthsign.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

const char *const HTTPMethodNames[2] = {"GET", "POST"};

namespace {

const char NonceChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int NonceLength = 32;
constexpr quint64 NonceCharCount = 62;

// QByteArray's default unreserved set is exactly RFC 3986's: A-Z a-z 0-9 - . _ ~
QByteArray encodeText(const QString &text) {
    return text.toUtf8().toPercentEncoding();
}

// The signing works on bytes: every value in it is ASCII once encoded, and
// staying in one representation keeps a signature to a few microseconds.
void addSignaturePair(QByteArray &params, const char *name, const QByteArray &value) {
    if (value.isEmpty())
        return;
    if (!params.isEmpty())
        params += '&';
    params += name;
    params += '=';
    params += value;
}

} // namespace

QString PercentEncode(const QString &text) {
    // For ASCII text, encoding the UTF-8 bytes is the same as encoding each code unit.
    return QString::fromLatin1(encodeText(text));
}

QString PercentEncodeUTF8(const QString &text) {
    return QString::fromLatin1(encodeText(text));
}

QString CreateNonce() {
    // One draw for all 32 characters; the multiply-shift maps each 32-bit value
    // onto 0..61 with a bias below 2^-26.
    quint32 values[NonceLength];
    QRandomGenerator::global()->fillRange(values);
    QString nonce(NonceLength, Qt::Uninitialized);
    for (int i = 0; i < NonceLength; ++i)
        nonce[i] = QLatin1Char(NonceChars[(values[i] * NonceCharCount) >> 32]);
    return nonce;
}

QString CreateTimeStamp() {
    return TimeStampFromMSecs(QDateTime::currentMSecsSinceEpoch());
}

QString TimeStampFromMSecs(qint64 msecsSinceEpoch) {
    // Integer division truncates toward zero, also before 1970.
    return QString::number(msecsSinceEpoch / 1000);
}

QString SignHMACSHA1(const QString &text, const QString &key) {
    const QByteArray digest =
        QMessageAuthenticationCode::hash(text.toUtf8(), key.toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toBase64());
}

void AddSignatureParam(QString &params, const QString &name, const QString &value) {
    if (value.isEmpty())
        return;
    if (!params.isEmpty())
        params += QLatin1Char('&');
    params += name;
    params += QLatin1Char('=');
    params += value;
}

void AddHeaderParam(QString &header, const QString &name, const QString &value) {
    if (!header.isEmpty())
        header += QLatin1String(", ");
    header += name;
    header += QLatin1String("=\"");
    header += value;
    header += QLatin1Char('"');
}

OAuthSignature SignOAuthRequest(THTTPMethod method, const QString &url, const OAuthFields &fields) {
    // Pairs in byte order of their names; empty values are left out.
    QByteArray params;
    params.reserve(256 + fields.status.size());
    addSignaturePair(params, "oauth_callback", fields.callback.toUtf8());
    addSignaturePair(params, "oauth_consumer_key", encodeText(fields.consumerKey));
    addSignaturePair(params, "oauth_nonce", fields.nonce.toUtf8());
    addSignaturePair(params, "oauth_signature_method", "HMAC-SHA1");
    addSignaturePair(params, "oauth_timestamp", fields.timeStamp.toUtf8());
    addSignaturePair(params, "oauth_token", encodeText(fields.token));
    addSignaturePair(params, "oauth_verifier", fields.verifier.toUtf8());
    addSignaturePair(params, "oauth_version", "1.0");
    addSignaturePair(params, "status", fields.status.toUtf8());

    QByteArray base;
    base.reserve(3 * params.size() + 3 * url.size() + 8);
    base += HTTPMethodNames[method];
    base += '&';
    base += encodeText(url);
    base += '&';
    base += params.toPercentEncoding();
    QByteArray key = encodeText(fields.consumerSecret);
    key += '&';
    key += encodeText(fields.tokenSecret);
    const QByteArray digest = QMessageAuthenticationCode::hash(base, key, QCryptographicHash::Sha1);

    OAuthSignature result;
    result.baseString = base;
    result.signature = QString::fromLatin1(digest.toBase64().toPercentEncoding());
    return result;
}

OAuthSignature CreateSignatureFor(THTTPMethod method, const QString &url, OAuthFields &fields) {
    fields.nonce = CreateNonce();
    fields.timeStamp = CreateTimeStamp();
    fields.status = PercentEncodeUTF8(fields.status);
    return SignOAuthRequest(method, url, fields);
}

QString AuthorizationHeader(const OAuthFields &fields, const QString &signature,
                            HeaderPairs pairs) {
    QString header;
    header.reserve(384);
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
    return QLatin1String("OAuth ") + header;
}
