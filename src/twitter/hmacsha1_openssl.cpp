#include "twitter/hmacsha1.h"

#include "common/error.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

namespace {

[[noreturn]] void throwMacError(const char *step) {
    throw ZentrelError(QStringLiteral("HMAC-SHA1: OpenSSL failed to ") + QLatin1String(step));
}

struct MacContextFree {
    void operator()(EVP_MAC_CTX *context) const { EVP_MAC_CTX_free(context); }
};

} // namespace

struct HmacSha1::State {
    std::unique_ptr<EVP_MAC_CTX, MacContextFree> mac;
};

HmacSha1::HmacSha1() : m_state(std::make_unique<State>()) {}

HmacSha1::~HmacSha1() = default;

// The algorithm is fetched only once, with the first key.
void HmacSha1::setKey(const QByteArray &key) {
    if (!m_state->mac) {
        EVP_MAC *mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        if (!mac)
            throwMacError("fetch HMAC");
        m_state->mac.reset(EVP_MAC_CTX_new(mac));
        EVP_MAC_free(mac); // the context holds its own reference
        if (!m_state->mac)
            throwMacError("create a MAC context");
    }
    char digestName[] = "SHA1";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
        OSSL_PARAM_construct_end(),
    };
    const auto *bytes = reinterpret_cast<const unsigned char *>(key.constData());
    if (!EVP_MAC_init(m_state->mac.get(), bytes, key.size(), params))
        throwMacError("set the signing key");
}

// A NULL key restarts the MAC with the key set in setKey, without fetching or
// allocating anything (a copy of a keyed context costs a tenth of a signature).
QByteArray HmacSha1::digest(const QByteArray &message) {
    if (!m_state->mac)
        throwMacError("compute a digest without a key");
    unsigned char digest[DigestSize];
    size_t length = 0;
    if (!EVP_MAC_init(m_state->mac.get(), nullptr, 0, nullptr) ||
        !EVP_MAC_update(m_state->mac.get(),
                        reinterpret_cast<const unsigned char *>(message.constData()),
                        message.size()) ||
        !EVP_MAC_final(m_state->mac.get(), digest, &length, sizeof digest) || length != DigestSize)
        throwMacError("compute the digest");
    return QByteArray(reinterpret_cast<const char *>(digest), DigestSize);
}
