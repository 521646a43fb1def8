#include "twitter/oauthsigner.h"

namespace {

// QByteArray's default unreserved set is exactly RFC 3986's: A-Z a-z 0-9 - . _ ~
QByteArray encodeText(const QString &text) {
    return text.toUtf8().toPercentEncoding();
}

} // namespace

OAuthSigner::OAuthSigner()
    : m_encodedEquals(QByteArray("=").toPercentEncoding()),
      m_encodedAmpersand(QByteArray("&").toPercentEncoding()),
      m_encodedSignatureMethod(QByteArray("HMAC-SHA1").toPercentEncoding()),
      m_encodedVersion(QByteArray("1.0").toPercentEncoding()) {}

OAuthSigner::~OAuthSigner() = default;

OAuthSignature OAuthSigner::sign(HttpMethod method, const QString &url, const OAuthFields &fields) {
    useCredentials(fields);
    const QByteArray &encodedUrlPart = encodedUrl(url);
    const QByteArray params = encodedParameters(fields);

    QByteArray base;
    base.reserve(8 + encodedUrlPart.size() + params.size());
    base += HTTPMethodNames[method];
    base += '&';
    base += encodedUrlPart;
    base += '&';
    base += params;

    OAuthSignature result;
    result.signature = QString::fromLatin1(encodedSignature(base));
    result.baseString = base;
    return result;
}

OAuthSignature OAuthSigner::createSignature(HttpMethod method, const QString &url,
                                            OAuthFields &fields) {
    fields.nonce = CreateNonce();
    fields.timeStamp = CreateTimeStamp();
    fields.status = PercentEncodeUTF8(fields.status);
    return sign(method, url, fields);
}

QByteArray OAuthSigner::authorizationHeader(const OAuthFields &fields, const QString &signature,
                                            HeaderPairs pairs) {
    useCredentials(fields);
    return AuthorizationHeaderFor(fields, m_encodedToken, signature, pairs).toLatin1();
}

void OAuthSigner::useCredentials(const OAuthFields &fields) {
    if (m_prepared && fields.consumerKey == m_consumerKey &&
        fields.consumerSecret == m_consumerSecret && fields.token == m_token &&
        fields.tokenSecret == m_tokenSecret)
        return;
    m_consumerKey = fields.consumerKey;
    m_consumerSecret = fields.consumerSecret;
    m_token = fields.token;
    m_tokenSecret = fields.tokenSecret;
    m_encodedToken = PercentEncode(m_token);
    // Encoded once into the parameter string and once more with it.
    m_twiceEncodedConsumerKey = encodeText(PercentEncode(m_consumerKey));
    m_twiceEncodedToken = encodeText(m_encodedToken);
    // Without a token secret (the request-token call) the key ends in the "&".
    m_signingKey =
        (PercentEncode(m_consumerSecret) + QLatin1Char('&') + PercentEncode(m_tokenSecret))
            .toLatin1();
    m_macKeyed = false;
    m_prepared = true;
}

// Keys the MAC with the signing key, once per change of credentials.
void OAuthSigner::prepareMac() {
    if (m_macKeyed)
        return;
    m_mac.setKey(m_signingKey);
    m_macKeyed = true;
}

// A client calls a handful of URLs, so a short list is enough. A QHash made
// the whole signature half again as slow on our machines: Qt's string hash
// leaves the upper vector registers dirty, and the copies after it pay for that.
const QByteArray &OAuthSigner::encodedUrl(const QString &url) {
    for (const KnownUrl &known : m_encodedURLs)
        if (known.url == url)
            return known.encoded;
    m_encodedURLs.append({url, PercentEncode(url).toLatin1()});
    return m_encodedURLs.constLast().encoded;
}

// The parameter string as the base string carries it: percent-encoded once
// more. Encoding goes byte by byte, so encoding each value and the "=" and "&"
// around it gives the same bytes as encoding the joined string, and the values
// that stay the same from request to request are encoded only once. The pairs
// come in byte order of their names; empty values are left out.
QByteArray OAuthSigner::encodedParameters(const OAuthFields &fields) const {
    QByteArray params;
    params.reserve(256 + 3 * fields.status.size());
    addEncodedPair(params, "in_reply_to_status_id", encodeText(fields.inReplyToStatusId));
    addEncodedPair(params, "oauth_callback", encodeText(fields.callback));
    addEncodedPair(params, "oauth_consumer_key", m_twiceEncodedConsumerKey);
    addEncodedPair(params, "oauth_nonce", encodeText(fields.nonce));
    addEncodedPair(params, "oauth_signature_method", m_encodedSignatureMethod);
    addEncodedPair(params, "oauth_timestamp", encodeText(fields.timeStamp));
    addEncodedPair(params, "oauth_token", m_twiceEncodedToken);
    addEncodedPair(params, "oauth_verifier", encodeText(fields.verifier));
    addEncodedPair(params, "oauth_version", m_encodedVersion);
    addEncodedPair(params, "status", encodeText(fields.status));
    return params;
}

// The names are letters and "_" only, which encoding leaves as they are.
void OAuthSigner::addEncodedPair(QByteArray &params, const char *name,
                                 const QByteArray &encodedValue) const {
    if (encodedValue.isEmpty())
        return;
    if (!params.isEmpty())
        params += m_encodedAmpersand;
    params += name;
    params += m_encodedEquals;
    params += encodedValue;
}

// HMAC-SHA1 of the base string, in Base64, percent-encoded for the header.
QByteArray OAuthSigner::encodedSignature(const QByteArray &baseString) {
    prepareMac();
    return m_mac.digest(baseString).toBase64().toPercentEncoding();
}
