/*
 * Turns OAuth field values into the text pieces of a signed request: percent-encoded strings,
 * nonces, time stamps, HMAC-SHA1 signatures and the Authorization header. The two signing
 * functions hand the work to a temporary OAuthSigner, so nothing prepared is kept between calls.
 * Sign first and build the header from the same fields afterwards, because its nonce and time
 * stamp must be the ones that were signed.
 */
#include "twitter/oauthsign.h"

#include "twitter/oauthsigner.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringBuilder>

// The order must follow HttpMethod, whose values are the indexes.
const char *const HTTPMethodNames[2] = {"GET", "POST"};

namespace {

const char NonceChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int NonceLength = 32;
// 10 digits and twice 26 letters; the terminating zero of NonceChars is not counted. Being 64 bits
// wide, it keeps the product in CreateNonce from overflowing.
constexpr quint64 NonceCharCount = 62;

// QByteArray's default unreserved set is exactly RFC 3986's: A-Z a-z 0-9 - . _ ~
QByteArray encodeText(const QString &text) {
    return text.toUtf8().toPercentEncoding();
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
    // For example 0x80000000 * 62 >> 32 is 31, which picks "v".
    for (int i = 0; i < NonceLength; ++i)
        nonce[i] = QLatin1Char(NonceChars[(values[i] * NonceCharCount) >> 32]);
    return nonce;
}

QString CreateTimeStamp() {
    return TimeStampFromMSecs(QDateTime::currentMSecsSinceEpoch());
}

// 1999 gives "1" and -1500 gives "-1".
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
    // One append of the joined pieces: the header is built for every request.
    header += name % QLatin1String("=\"") % value % QLatin1Char('"');
}

OAuthSignature SignOAuthRequest(HttpMethod method, const QString &url, const OAuthFields &fields) {
    return OAuthSigner().sign(method, url, fields);
}

OAuthSignature CreateSignatureFor(HttpMethod method, const QString &url, OAuthFields &fields) {
    return OAuthSigner().createSignature(method, url, fields);
}

QString AuthorizationHeader(const OAuthFields &fields, const QString &signature,
                            HeaderPairs pairs) {
    return AuthorizationHeaderFor(fields, PercentEncode(fields.token), signature, pairs);
}

// The token and the signature must come in percent-encoded; the other values are written as they
// stand.
QString AuthorizationHeaderFor(const OAuthFields &fields, const QString &encodedToken,
                               const QString &signature, HeaderPairs pairs) {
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
        AddHeaderParam(header, QStringLiteral("oauth_token"), encodedToken);
    AddHeaderParam(header, QStringLiteral("oauth_version"), QStringLiteral("1.0"));
    // The scheme name goes on last, because AddHeaderParam puts ", " before a pair whenever the
    // header already holds text, and the first pair must not get one.
    return header.prepend(QLatin1String("OAuth "));
}
