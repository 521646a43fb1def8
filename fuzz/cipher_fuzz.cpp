// Enciphered settings and Base64 as they come out of a settings file a user
// may have edited. The first six bytes choose the cipher parameters.

#include "fuzzsupport.h"

#include "common/cipher.h"

namespace {

// Compares code units because QChar::isLetter would also accept letters outside ASCII.
bool isAlphabet(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' ||
           u == '/';
}

// Standard Base64 with its padding: the form every decoder agrees on.
bool isCanonicalBase64(const QString &text) {
    if (text.size() % 4 != 0)
        return false;
    qsizetype end = text.size();
    // At most two trailing signs are dropped: "QQ==" leaves "QQ" to check, while "Q===" leaves
    // "Q=" and fails in the loop. Empty text passes.
    if (text.endsWith(QStringLiteral("==")))
        end -= 2;
    else if (text.endsWith(QLatin1Char('=')))
        end -= 1;
    for (qsizetype i = 0; i < end; ++i)
        if (!isAlphabet(text[i]))
            return false;
    return true;
}

// Low byte first: 0x34, 0x12 gives 0x1234. The caller must have two bytes at p.
quint16 word(const uint8_t *p) {
    return quint16(p[0] | (p[1] << 8));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The static's initialiser installs the reporter once, on the first input; from then on any
    // failure the cipher reports aborts the run.
    static const bool quiet = [] {
        SetCipherReporter([](const QString &) { Require(false, "the cipher reports no failure"); });
        return true;
    }();
    (void)quiet;

    // Inputs under six bytes keep these parameters and are used whole as payload. Longer ones give
    // up their first six bytes, so exactly six leave an empty payload.
    CipherParams params = CipherParams::build();
    if (size >= 6) {
        params = {word(data), word(data + 2), word(data + 4)};
        data += 6;
        size -= 6;
    }
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = FuzzText(data, size);

    Require(Decrypt(Encrypt(bytes, params), params) == bytes, "Decrypt undoes Encrypt");
    Require(Base64Decode(Base64Encode(bytes)) == bytes, "Base64Decode undoes Base64Encode");

    const QByteArray decoded = Base64Decode(text);
    // The division comes first, so an incomplete last group adds nothing to the limit: 10
    // characters allow 6 bytes.
    Require(decoded.size() <= text.size() / 4 * 3, "four characters give at most three bytes");
    if (isCanonicalBase64(text))
        Require(decoded == QByteArray::fromBase64(text.toLatin1()),
                "standard Base64 decodes as everywhere else");

    const QByteArray plain = Decrypt(text, params);
    // Only the length is compared once something was decoded, since the deciphered bytes depend on
    // the parameters.
    Require(decoded.isEmpty() ? plain == text.toUtf8() : plain.size() == decoded.size(),
            "Decrypt deciphers the decoded bytes, or returns text that decodes to none");
    return 0;
}
