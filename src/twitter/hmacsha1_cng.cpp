// Windows: HMAC-SHA1 from the system's CNG (bcrypt.dll), so that the program
// carries no crypto library of its own.
#include "twitter/hmacsha1.h"

#include "common/error.h"

#include <windows.h>

#include <bcrypt.h>

namespace {

[[noreturn]] void throwMacError(const char *step, NTSTATUS status) {
    throw ZentrelError(QStringLiteral("HMAC-SHA1: CNG failed to %1 (status 0x%2)")
                           .arg(QLatin1String(step))
                           .arg(quint32(status), 8, 16, QLatin1Char('0')));
}

bool failed(NTSTATUS status) {
    return status < 0;
}

// CNG takes its input through non-const pointers but only reads it.
PUCHAR inputBytes(const QByteArray &bytes) {
    return const_cast<PUCHAR>(reinterpret_cast<const UCHAR *>(bytes.constData()));
}

} // namespace

struct HmacSha1::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;

    ~State() {
        if (hash)
            BCryptDestroyHash(hash);
        if (algorithm)
            BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};

HmacSha1::HmacSha1() : m_state(std::make_unique<State>()) {}

HmacSha1::~HmacSha1() = default;

// The provider is opened once, with the first key; a reusable hash object
// starts over with its key after each digest.
void HmacSha1::setKey(const QByteArray &key) {
    if (!m_state->algorithm) {
        const NTSTATUS status = BCryptOpenAlgorithmProvider(
            &m_state->algorithm, BCRYPT_SHA1_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG);
        if (failed(status)) {
            m_state->algorithm = nullptr;
            throwMacError("open the SHA-1 provider", status);
        }
    }
    if (m_state->hash) {
        BCryptDestroyHash(m_state->hash);
        m_state->hash = nullptr;
    }
    const NTSTATUS status =
        BCryptCreateHash(m_state->algorithm, &m_state->hash, nullptr, 0, inputBytes(key),
                         ULONG(key.size()), BCRYPT_HASH_REUSABLE_FLAG);
    if (failed(status)) {
        m_state->hash = nullptr;
        throwMacError("set the signing key", status);
    }
}

QByteArray HmacSha1::digest(const QByteArray &message) {
    if (!m_state->hash)
        throwMacError("compute a digest without a key", 0);
    QByteArray digest(DigestSize, Qt::Uninitialized);
    NTSTATUS status = BCryptHashData(m_state->hash, inputBytes(message), ULONG(message.size()), 0);
    if (!failed(status))
        status =
            BCryptFinishHash(m_state->hash, reinterpret_cast<PUCHAR>(digest.data()), DigestSize, 0);
    if (failed(status))
        throwMacError("compute the digest", status);
    return digest;
}
