/*
 * Checks the cipher and the Base64 form its output takes. Encrypt turns bytes into Base64 text and
 * Decrypt reverses it with the same parameters. The tests share a fixture that collects what the
 * cipher reports and fails a test if there was anything.
 */
#include "common/cipher.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

class CipherTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetCipherReporter([this](const QString &m) { reports << m; });
    }
    void TearDown() override {
        // The reporter captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        SetCipherReporter(nullptr);
        EXPECT_TRUE(reports.isEmpty()) << reports.join(QLatin1Char('\n')).toStdString();
    }
    QStringList reports;
};

TEST_F(CipherTest, Base64Vectors) {
    const QList<QPair<QByteArray, QString>> cases = {{"abc", "YWJj"},
                                                     {"ab", "YWI="},
                                                     {"a", "YQ=="},
                                                     {{}, {}},
                                                     {QByteArray("\xff\xfe\x00", 3), "//4A"}};
    for (const auto &[bytes, text] : cases) {
        EXPECT_EQ(Base64Encode(bytes), text);
        EXPECT_EQ(Base64Decode(text), bytes);
    }
}

TEST_F(CipherTest, Base64DecodeQuirks) {
    // Only whole groups of four are decoded: the trailing "YQ" is dropped here, and "YQ=" alone
    // gives nothing. Padding in the middle ends its group but not the text.
    EXPECT_EQ(Base64Decode(QStringLiteral("YWJjYQ")), QByteArray("abc"));
    EXPECT_EQ(Base64Decode(QStringLiteral("YQ==YWJj")), QByteArray("aabc"));
    EXPECT_EQ(Base64Decode(QStringLiteral("YQ=")), QByteArray());
    // Characters outside the alphabet count as 0 rather than failing.
    EXPECT_EQ(Base64Decode(QStringLiteral("!!!!")), QByteArray(3, '\0'));
}

TEST_F(CipherTest, EmptyAndShortTexts) {
    EXPECT_EQ(Encrypt(QByteArray()), QString());
    EXPECT_EQ(Decrypt(QString()), QByteArray());
    // A text shorter than one Base64 group comes back unchanged.
    EXPECT_EQ(Decrypt(QStringLiteral("abc")), QByteArray("abc"));
}

TEST_F(CipherTest, RoundTripAndLengthForManySizes) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator rng(42);
    for (int n : {1, 2, 3, 4, 55, 56, 1000, 32767, 40000}) {
        QByteArray plain(n, Qt::Uninitialized);
        for (auto &b : plain)
            b = char(rng.bounded(256));
        const QString enciphered = Encrypt(plain);
        // The cipher adds no bytes of its own, so only Base64 sets the length: 4 bytes need two
        // groups, 8 characters.
        EXPECT_EQ(enciphered.size(), 4 * ((n + 2) / 3)) << n;
        EXPECT_EQ(Decrypt(enciphered), plain) << n;
    }
}

TEST_F(CipherTest, OneChangedByteChangesEveryLaterCipherByte) {
    const QByteArray a("AAAAAAAAAAAAAAAAAAAA");
    QByteArray b = a;
    b[5] = 'B';
    const QByteArray ca = Base64Decode(Encrypt(a));
    const QByteArray cb = Base64Decode(Encrypt(b));
    EXPECT_EQ(ca.left(5), cb.left(5));
    // The plain texts agree again after byte 5, so later differences can only come from state
    // carried forward.
    for (int i = 5; i < ca.size(); ++i)
        EXPECT_NE(ca[i], cb[i]) << i;
}

TEST_F(CipherTest, ParametersMatterAndTextFormsUseUtf8) {
    const CipherParams other{1, 3, 5};
    EXPECT_NE(Encrypt("secret"), Encrypt("secret", other));
    EXPECT_EQ(Decrypt(Encrypt("secret", other), other), QByteArray("secret"));
    const QString japanese = QStringLiteral("秘密のトークン");
    EXPECT_EQ(DecryptText(EncryptText(japanese)), japanese);
}

} // namespace
