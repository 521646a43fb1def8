/*
 * Enciphers settings text to Base64 and back. Encrypt XORs each byte with the high half of a
 * 16-bit key and steps the key with the cipher byte just made; Decrypt reads that same byte from
 * its input, so both walk the same key sequence if their parameters agree. Exceptions stop here:
 * they go to the shared reporter, and the caller gets an empty or partial result.
 */
#include "common/cipher.h"

#include "common/error.h"

#include <buildsettings.h>

#include <cstdio>

namespace {

CipherReporter &reporter() {
    // A function-local static exists from its first use, so a failure during static initialization
    // can be reported too.
    static CipherReporter r = [](const QString &message) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    };
    return r;
}

void report(const char *prefix, const std::exception &e) {
    // An empty std::function throws when called, so a reporter set to null silences the reports
    // instead.
    if (reporter())
        reporter()(QString::fromLatin1(prefix) + ExceptionMessage(e));
}

int base64Value(QChar c) {
    const ushort u = c.unicode();
    if (u >= 'A' && u <= 'Z')
        return u - 'A';
    if (u >= 'a' && u <= 'z')
        return u - 'a' + 26;
    if (u >= '0' && u <= '9')
        return u - '0' + 52;
    if (u == '+')
        return 62;
    if (u == '/')
        return 63;
    // "=" lands here too; decodeCore tests for padding itself and drops the bytes it stands for.
    return 0;
}

QByteArray encodeCore(const QByteArray &bytes) {
    try {
        return bytes.toBase64();
    } catch (const std::exception &e) {
        report("***Encode: ", e);
        return {};
    }
}

QByteArray decodeCore(const QString &text) {
    QByteArray out;
    try {
        const qsizetype groups = text.size() / 4;
        out.reserve(groups * 3);
        for (qsizetype g = 0; g < groups; ++g) {
            const QChar *c = text.constData() + g * 4;
            // Padding is looked for in each group, not just the last, so Base64 pieces joined end
            // to end still decode.
            const bool pad2 = c[2] == QLatin1Char('=');
            const bool pad3 = c[3] == QLatin1Char('=');
            const int v0 = base64Value(c[0]), v1 = base64Value(c[1]);
            const int v2 = base64Value(c[2]), v3 = base64Value(c[3]);
            // The cast to char keeps the low 8 bits, which removes the bits already used. "TWFu"
            // is 19, 22, 5, 46: 76+1 = 77 "M", 352+1 = 353 -> 97 "a", 320+46 = 366 -> 110 "n".
            out.append(char((v0 << 2) + (v1 >> 4)));
            if (!pad2)
                out.append(char((v1 << 4) + (v2 >> 2)));
            if (!pad2 && !pad3)
                out.append(char((v2 << 6) + v3));
        }
    } catch (const std::exception &e) {
        report("***Decode: ", e);
    }
    // Groups decoded before an exception are still returned.
    return out;
}

quint16 nextKey(quint16 key, quint8 cipherByte, const CipherParams &p) {
    // The sum wraps to 16 bits before the multiplication, and the product is taken unsigned: 65535
    // * 65535 would overflow an int. Changing either step makes stored texts unreadable.
    return quint16((quint32(quint16(key + cipherByte)) * p.multiplier + p.addend) & 0xFFFF);
}

} // namespace

CipherParams CipherParams::build() {
    return {BuildSettings::CipherStartKey, BuildSettings::CipherMultiplier,
            BuildSettings::CipherAddend};
}

QString Base64Encode(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return {};
    try {
        return QString::fromLatin1(encodeCore(bytes));
    } catch (const std::exception &e) {
        report("******Encode: ", e);
        return {};
    }
}

QByteArray Base64Decode(const QString &text) {
    if (text.isEmpty())
        return {};
    try {
        return decodeCore(text);
    } catch (const std::exception &e) {
        report("******Decode: ", e);
        return {};
    }
}

QString Encrypt(const QByteArray &plain, const CipherParams &params) {
    if (plain.isEmpty())
        return {};
    try {
        QByteArray cipher(plain.size(), Qt::Uninitialized);
        quint16 key = params.startKey;
        for (qsizetype i = 0; i < plain.size(); ++i) {
            const quint8 c = quint8(plain[i]) ^ quint8(key >> 8);
            cipher[i] = char(c);
            // The key advances on the cipher byte, not the plain one, because that is the byte
            // Decrypt has at this point.
            key = nextKey(key, c, params);
        }
        return Base64Encode(cipher);
    } catch (const std::exception &e) {
        report("Encrypt: ", e);
        return {};
    }
}

QByteArray Decrypt(const QString &text, const CipherParams &params) {
    if (text.isEmpty())
        return {};
    try {
        const QByteArray cipher = Base64Decode(text);
        // Text under four characters holds no whole group, so "abc" comes back as "abc".
        if (cipher.isEmpty())
            return text.toUtf8();
        QByteArray plain(cipher.size(), Qt::Uninitialized);
        quint16 key = params.startKey;
        for (qsizetype i = 0; i < cipher.size(); ++i) {
            const quint8 c = quint8(cipher[i]);
            plain[i] = char(c ^ quint8(key >> 8));
            key = nextKey(key, c, params);
        }
        return plain;
    } catch (const std::exception &e) {
        report("Decrypt: ", e);
        return {};
    }
}

QString EncryptText(const QString &plain) {
    return Encrypt(plain.toUtf8());
}

QString DecryptText(const QString &enciphered) {
    // Bytes that are not valid UTF-8 become replacement characters, so binary data needs Decrypt
    // itself.
    return QString::fromUtf8(Decrypt(enciphered));
}

void SetCipherReporter(CipherReporter r) {
    reporter() = std::move(r);
}
