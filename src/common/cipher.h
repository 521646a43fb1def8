#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The settings cipher: a byte-wise XOR with a 16-bit running key advanced by
// each cipher byte, then Base64. The parameters are fixed at build time.
struct CipherParams {
    quint16 startKey;
    quint16 multiplier;
    quint16 addend;
    static CipherParams build();
};

QString Encrypt(const QByteArray &plain, const CipherParams &params = CipherParams::build());
// A text that decodes to no bytes comes back unchanged.
QByteArray Decrypt(const QString &text, const CipherParams &params = CipherParams::build());

// Standard alphabet, "=" padding, no line breaks.
QString Base64Encode(const QByteArray &bytes);
// Groups of four decoded one by one; 1 to 3 characters left over are ignored,
// characters outside the alphabet count as 0.
QByteArray Base64Decode(const QString &text);

// Text forms: the locale encoding of Linux is UTF-8.
QString EncryptText(const QString &plain);
QString DecryptText(const QString &enciphered);

// Failures of these routines are shown to the user (a message box in the
// program). Tests and tools install their own reporter; the default writes to stderr.
using CipherReporter = std::function<void(const QString &message)>;
void SetCipherReporter(CipherReporter reporter);
