#pragma once

#include <QByteArray>
#include <QString>

// OAuth 1.0a request signing with HMAC-SHA1 (RFC 5849).

// Index into HTTPMethodNames.
enum HttpMethod { HttpGet = 0, HttpPost = 1 };
extern const char *const HTTPMethodNames[2];

// Keeps A-Z a-z 0-9 - . _ ~ and writes every other ASCII unit as %XX
// (uppercase hex). Units above 0x7F only reach it through a non-ASCII PIN;
// they go out as the percent-encoded UTF-8 of their character, so the
// result stays ASCII and matches what the server computes.
QString PercentEncode(const QString &text);
// The text's UTF-8 bytes, percent-encoded with the same unreserved set:
// "地震 M5.0" gives "%E5%9C%B0%E9%9C%87%20M5.0".
QString PercentEncodeUTF8(const QString &text);

// 32 characters drawn uniformly from digits, lowercase and uppercase letters.
QString CreateNonce();
// Whole seconds since 1970-01-01 00:00:00 UTC by the system clock.
QString CreateTimeStamp();
// The same for a given moment: milliseconds divided by 1000, truncated toward zero.
QString TimeStampFromMSecs(qint64 msecsSinceEpoch);
// Base64 of the HMAC-SHA1 digest of text under key: 28 characters ending in "=".
QString SignHMACSHA1(const QString &text, const QString &key);

// Appends name=value, joined by "&"; an empty value adds nothing.
void AddSignatureParam(QString &params, const QString &name, const QString &value);
// Appends name="value", joined by ", "; written even when the value is empty.
void AddHeaderParam(QString &header, const QString &name, const QString &value);

// The values that take part in one signature. An empty text counts as absent.
struct OAuthFields {
    QString consumerKey;
    QString consumerSecret;
    QString token;
    QString tokenSecret;
    QString verifier;          // signed as it stands
    QString callback;          // signed as it stands
    QString status;            // already percent-encoded (PercentEncodeUTF8)
    QString inReplyToStatusId; // already percent-encoded; the post a form post answers
    QString nonce;
    QString timeStamp;
};

struct OAuthSignature {
    QByteArray baseString; // ASCII
    QString signature;     // percent-encoded, ready for the header
};

// The pure signing step: the nonce and time stamp are taken from fields.
// A client that signs many requests keeps an OAuthSigner instead, which
// prepares what stays the same from request to request.
OAuthSignature SignOAuthRequest(HttpMethod method, const QString &url, const OAuthFields &fields);

// What a client does before it sends: draws a fresh nonce and time stamp,
// replaces fields.status by its encoded form, and signs. The fields keep the
// values drawn, for the header.
OAuthSignature CreateSignatureFor(HttpMethod method, const QString &url, OAuthFields &fields);

// The value of the "Authorization" header: "OAuth " and the pairs in their
// fixed order. oauth_callback is written only for the request-token call,
// oauth_token for every other call.
struct HeaderPairs {
    bool withCallback = false;
    bool withToken = true;
};
QString AuthorizationHeader(const OAuthFields &fields, const QString &signature, HeaderPairs pairs);
// The same with the token already percent-encoded, for a signer that keeps it.
QString AuthorizationHeaderFor(const OAuthFields &fields, const QString &encodedToken,
                               const QString &signature, HeaderPairs pairs);
