#pragma once

#include "twitter/oauthsign.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <openssl/types.h>

// Signs the requests of one client. The consumer key and secret and the token
// and its secret stay the same for many requests, so their encoded forms and
// the keyed HMAC are prepared once and again only when the credentials handed
// in differ from the ones prepared; request URLs are encoded once each.
// Signatures are the same as those of SignOAuthRequest.
class TOAuthSigner {
public:
    TOAuthSigner();
    ~TOAuthSigner();
    TOAuthSigner(const TOAuthSigner &) = delete;
    TOAuthSigner &operator=(const TOAuthSigner &) = delete;

    // Signs with the nonce and time stamp in fields. Throws when OpenSSL fails.
    OAuthSignature Sign(THTTPMethod Method, const QString &URL, const OAuthFields &Fields);
    // Draws a fresh nonce and time stamp into fields, replaces fields.status by
    // its encoded form, and signs. Throws when OpenSSL fails.
    OAuthSignature CreateSignature(THTTPMethod Method, const QString &URL, OAuthFields &Fields);
    // The value of the "Authorization" header, as AuthorizationHeader gives it.
    QByteArray AuthorizationHeader(const OAuthFields &Fields, const QString &Signature,
                                   HeaderPairs Pairs);

private:
    struct TEncodedURL {
        QString url;
        QByteArray encoded;
    };
    struct TMacContextFree {
        void operator()(EVP_MAC_CTX *Context) const;
    };

    void UseCredentials(const OAuthFields &Fields);
    void PrepareMac();
    const QByteArray &EncodedURL(const QString &URL);
    QByteArray EncodedParameters(const OAuthFields &Fields) const;
    void AddEncodedPair(QByteArray &Params, const char *Name, const QByteArray &EncodedValue) const;
    QByteArray EncodedSignature(const QByteArray &BaseString);

    // "=", "&" and the fixed values as they stand in the base string.
    const QByteArray FEncodedEquals;
    const QByteArray FEncodedAmpersand;
    const QByteArray FEncodedSignatureMethod;
    const QByteArray FEncodedVersion;

    // The credentials as prepared, to notice a change.
    QString FConsumerKey;
    QString FConsumerSecret;
    QString FToken;
    QString FTokenSecret;
    bool FPrepared = false;

    QString FEncodedToken; // for the header
    QByteArray FTwiceEncodedConsumerKey;
    QByteArray FTwiceEncodedToken;
    QByteArray FSigningKey;
    QList<TEncodedURL> FEncodedURLs;
    std::unique_ptr<EVP_MAC_CTX, TMacContextFree> FMac;
    bool FMacKeyed = false;
};
