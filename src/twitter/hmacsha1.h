#pragma once

#include <QByteArray>
#include <memory>

// HMAC-SHA1 with one key for many messages, from the system's own crypto:
// OpenSSL on Linux, CNG (bcrypt) on Windows; CMake picks the file. The key is
// prepared once, so each digest costs only the hashing.
class HmacSha1 {
public:
    static constexpr int DigestSize = 20;

    HmacSha1();
    ~HmacSha1();
    HmacSha1(const HmacSha1 &) = delete;
    HmacSha1 &operator=(const HmacSha1 &) = delete;

    // Throws ZentrelError when the crypto library fails.
    void setKey(const QByteArray &key);
    // The 20-byte digest of message under the key set last. Throws
    // ZentrelError when the crypto library fails.
    QByteArray digest(const QByteArray &message);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
