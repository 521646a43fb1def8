#pragma once

#include "twitter/hmacsha1.h"
#include "twitter/oauthsign.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Signs the requests of one client. The consumer key and secret and the token
// and its secret stay the same for many requests, so their encoded forms and
// the keyed HMAC are prepared once and again only when the credentials handed
// in differ from the ones prepared; request URLs are encoded once each.
// Signatures are the same as those of SignOAuthRequest.
class OAuthSigner {
public:
    OAuthSigner();
    ~OAuthSigner();
    OAuthSigner(const OAuthSigner &) = delete;
    OAuthSigner &operator=(const OAuthSigner &) = delete;

    // Signs with the nonce and time stamp in fields. Throws when the HMAC fails.
    OAuthSignature sign(HttpMethod method, const QString &url, const OAuthFields &fields);
    // Draws a fresh nonce and time stamp into fields, replaces fields.status by
    // its encoded form, and signs. Throws when the HMAC fails.
    OAuthSignature createSignature(HttpMethod method, const QString &url, OAuthFields &fields);
    // The value of the "Authorization" header, as AuthorizationHeader gives it.
    QByteArray authorizationHeader(const OAuthFields &fields, const QString &signature,
                                   HeaderPairs pairs);

private:
    struct KnownUrl {
        QString url;
        QByteArray encoded;
    };
    void useCredentials(const OAuthFields &fields);
    void prepareMac();
    const QByteArray &encodedUrl(const QString &url);
    QByteArray encodedParameters(const OAuthFields &fields) const;
    void addEncodedPair(QByteArray &params, const char *name, const QByteArray &encodedValue) const;
    QByteArray encodedSignature(const QByteArray &baseString);

    // "=", "&" and the fixed values as they stand in the base string.
    const QByteArray m_encodedEquals;
    const QByteArray m_encodedAmpersand;
    const QByteArray m_encodedSignatureMethod;
    const QByteArray m_encodedVersion;

    // The credentials as prepared, to notice a change.
    QString m_consumerKey;
    QString m_consumerSecret;
    QString m_token;
    QString m_tokenSecret;
    bool m_prepared = false;

    QString m_encodedToken; // for the header
    QByteArray m_twiceEncodedConsumerKey;
    QByteArray m_twiceEncodedToken;
    QByteArray m_signingKey;
    QList<KnownUrl> m_encodedURLs;
    HmacSha1 m_mac;
    bool m_macKeyed = false;
};
