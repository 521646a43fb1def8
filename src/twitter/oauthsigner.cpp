#include "twitter/oauthsigner.h"

#include "common/error.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

namespace {

constexpr int Sha1Size = 20;

// QByteArray's default unreserved set is exactly RFC 3986's: A-Z a-z 0-9 - . _ ~
QByteArray encodeText(const QString &text) {
    return text.toUtf8().toPercentEncoding();
}

[[noreturn]] void throwMacError(const char *step) {
    throw ZentrelError(QStringLiteral("HMAC-SHA1: OpenSSL failed to ") + QLatin1String(step));
}

} // namespace

void TOAuthSigner::TMacContextFree::operator()(EVP_MAC_CTX *Context) const {
    EVP_MAC_CTX_free(Context);
}

TOAuthSigner::TOAuthSigner()
    : FEncodedEquals(QByteArray("=").toPercentEncoding()),
      FEncodedAmpersand(QByteArray("&").toPercentEncoding()),
      FEncodedSignatureMethod(QByteArray("HMAC-SHA1").toPercentEncoding()),
      FEncodedVersion(QByteArray("1.0").toPercentEncoding()) {}

TOAuthSigner::~TOAuthSigner() = default;

OAuthSignature TOAuthSigner::Sign(THTTPMethod Method, const QString &URL,
                                  const OAuthFields &Fields) {
    UseCredentials(Fields);
    const QByteArray &url = EncodedURL(URL);
    const QByteArray params = EncodedParameters(Fields);

    QByteArray base;
    base.reserve(8 + url.size() + params.size());
    base += HTTPMethodNames[Method];
    base += '&';
    base += url;
    base += '&';
    base += params;

    OAuthSignature result;
    result.signature = QString::fromLatin1(EncodedSignature(base));
    result.baseString = base;
    return result;
}

OAuthSignature TOAuthSigner::CreateSignature(THTTPMethod Method, const QString &URL,
                                             OAuthFields &Fields) {
    Fields.nonce = CreateNonce();
    Fields.timeStamp = CreateTimeStamp();
    Fields.status = PercentEncodeUTF8(Fields.status);
    return Sign(Method, URL, Fields);
}

QByteArray TOAuthSigner::AuthorizationHeader(const OAuthFields &Fields, const QString &Signature,
                                             HeaderPairs Pairs) {
    UseCredentials(Fields);
    return AuthorizationHeaderFor(Fields, FEncodedToken, Signature, Pairs).toLatin1();
}

void TOAuthSigner::UseCredentials(const OAuthFields &Fields) {
    if (FPrepared && Fields.consumerKey == FConsumerKey &&
        Fields.consumerSecret == FConsumerSecret && Fields.token == FToken &&
        Fields.tokenSecret == FTokenSecret)
        return;
    FConsumerKey = Fields.consumerKey;
    FConsumerSecret = Fields.consumerSecret;
    FToken = Fields.token;
    FTokenSecret = Fields.tokenSecret;
    FEncodedToken = PercentEncode(FToken);
    // Encoded once into the parameter string and once more with it.
    FTwiceEncodedConsumerKey = encodeText(PercentEncode(FConsumerKey));
    FTwiceEncodedToken = encodeText(FEncodedToken);
    // Without a token secret (the request-token call) the key ends in the "&".
    FSigningKey = (PercentEncode(FConsumerSecret) + QLatin1Char('&') + PercentEncode(FTokenSecret))
                      .toLatin1();
    FMacKeyed = false;
    FPrepared = true;
}

// Keys the MAC context with the signing key; the algorithm is fetched only once.
void TOAuthSigner::PrepareMac() {
    if (FMacKeyed)
        return;
    if (!FMac) {
        EVP_MAC *mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        if (!mac)
            throwMacError("fetch HMAC");
        FMac.reset(EVP_MAC_CTX_new(mac));
        EVP_MAC_free(mac); // the context holds its own reference
        if (!FMac)
            throwMacError("create a MAC context");
    }
    char digest[] = "SHA1";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_end(),
    };
    const auto *key = reinterpret_cast<const unsigned char *>(FSigningKey.constData());
    if (!EVP_MAC_init(FMac.get(), key, FSigningKey.size(), params))
        throwMacError("set the signing key");
    FMacKeyed = true;
}

// A client calls a handful of URLs, so a short list is enough. A QHash made
// the whole signature half again as slow on our machines: Qt's string hash
// leaves the upper vector registers dirty, and the copies after it pay for that.
const QByteArray &TOAuthSigner::EncodedURL(const QString &URL) {
    for (const TEncodedURL &known : FEncodedURLs)
        if (known.url == URL)
            return known.encoded;
    FEncodedURLs.append({URL, PercentEncode(URL).toLatin1()});
    return FEncodedURLs.constLast().encoded;
}

// The parameter string as the base string carries it: percent-encoded once
// more. Encoding goes byte by byte, so encoding each value and the "=" and "&"
// around it gives the same bytes as encoding the joined string, and the values
// that stay the same from request to request are encoded only once. The pairs
// come in byte order of their names; empty values are left out.
QByteArray TOAuthSigner::EncodedParameters(const OAuthFields &Fields) const {
    QByteArray params;
    params.reserve(256 + 3 * Fields.status.size());
    AddEncodedPair(params, "oauth_callback", encodeText(Fields.callback));
    AddEncodedPair(params, "oauth_consumer_key", FTwiceEncodedConsumerKey);
    AddEncodedPair(params, "oauth_nonce", encodeText(Fields.nonce));
    AddEncodedPair(params, "oauth_signature_method", FEncodedSignatureMethod);
    AddEncodedPair(params, "oauth_timestamp", encodeText(Fields.timeStamp));
    AddEncodedPair(params, "oauth_token", FTwiceEncodedToken);
    AddEncodedPair(params, "oauth_verifier", encodeText(Fields.verifier));
    AddEncodedPair(params, "oauth_version", FEncodedVersion);
    AddEncodedPair(params, "status", encodeText(Fields.status));
    return params;
}

// The names are letters and "_" only, which encoding leaves as they are.
void TOAuthSigner::AddEncodedPair(QByteArray &Params, const char *Name,
                                  const QByteArray &EncodedValue) const {
    if (EncodedValue.isEmpty())
        return;
    if (!Params.isEmpty())
        Params += FEncodedAmpersand;
    Params += Name;
    Params += FEncodedEquals;
    Params += EncodedValue;
}

// HMAC-SHA1 of the base string, in Base64, percent-encoded for the header.
// A NULL key restarts the MAC with the key set in PrepareMac, without fetching
// or allocating anything (a copy of a keyed context costs a tenth of a signature).
QByteArray TOAuthSigner::EncodedSignature(const QByteArray &BaseString) {
    PrepareMac();
    unsigned char digest[Sha1Size];
    size_t length = 0;
    if (!EVP_MAC_init(FMac.get(), nullptr, 0, nullptr) ||
        !EVP_MAC_update(FMac.get(), reinterpret_cast<const unsigned char *>(BaseString.constData()),
                        BaseString.size()) ||
        !EVP_MAC_final(FMac.get(), digest, &length, sizeof digest) || length != Sha1Size)
        throwMacError("compute the digest");
    return QByteArray::fromRawData(reinterpret_cast<const char *>(digest), Sha1Size)
        .toBase64()
        .toPercentEncoding();
}
