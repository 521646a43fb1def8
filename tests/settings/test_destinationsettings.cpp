// The accounts of Mastodon, Misskey and Bluesky as "Zentrel.ini" keeps them.
#include "settings/destinationsettings.h"

#include "common/cipher.h"
#include "platform/inifile.h"
#include "support/newsettingsfile.h"

#include <gtest/gtest.h>

namespace {

// Checks that the account settings survive the way into the ini text and back: they are written
// into an IniFile built from bytes, turned into text, parsed again and compared as whole structs.
// The helper here reads the settings and writes them straight back into the same IniFile, which
// shows what a save without changes does to a file. What a write adds depends on the sections
// already present, so the order of writes within a test matters.
QByteArray rewritten(const QByteArray &file) {
    IniFile ini = IniFile::fromBytes(file);
    WriteDestinationSettings(ini, ReadDestinationSettings(ini));
    return ini.toBytes();
}

// Every field away from its default, each secret a different text.
DestinationSettings everyFieldSet() {
    // The braces fill each struct by position, so a field added or moved in its declaration shifts
    // the values here, and swapped strings would still compile.
    DestinationSettings s;
    s.mastodon = {true,
                  QStringLiteral("mastodon.example:8443"),
                  QStringLiteral("client-id-1"),
                  QStringLiteral("mastodon client secret"),
                  QStringLiteral("mastodon access token"),
                  QStringLiteral("unlisted"),
                  QStringLiteral("@zentrel")};
    s.misskey = {true, QStringLiteral("misskey.example"), QStringLiteral("misskey access token"),
                 QStringLiteral("home"), QStringLiteral("@zentrel_mk")};
    s.bluesky = {true,
                 QStringLiteral("pds.example"),
                 QStringLiteral("zentrel.example"),
                 QStringLiteral("abcd-efgh-ijkl-mnop"),
                 QStringLiteral("bluesky access jwt"),
                 QStringLiteral("bluesky refresh jwt"),
                 QStringLiteral("did:plc:zentrel")};
    return s;
}

TEST(DestinationSettingsTest, AFileWithoutTheSectionsStaysAsItWas) {
    const QByteArray files[] = {
        QByteArray(),
        NewSettingsFile().toUtf8(),
        QByteArray("[Twitter]\nApi=2\n\n[Posting]\nStaleAfter=600\n"),
    };
    for (const QByteArray &file : files) {
        SCOPED_TRACE(file.constData());
        // The expected side goes through IniFile too, so that only the effect of
        // WriteDestinationSettings is compared and not what parsing alone may do to the text.
        EXPECT_EQ(rewritten(file), IniFile::fromBytes(file).toBytes());
    }
}

TEST(DestinationSettingsTest, AMissingSectionGivesEveryDefault) {
    const DestinationSettings s = ReadDestinationSettings(IniFile::fromBytes({}));
    // This comparison alone would still pass if a default changed in the struct and the reader
    // together; the checks after it pin the values themselves.
    EXPECT_EQ(s, DestinationSettings{});
    EXPECT_FALSE(s.mastodon.enabled);
    EXPECT_TRUE(s.mastodon.host.isEmpty());
    EXPECT_EQ(s.mastodon.visibility, QStringLiteral("public"));
    EXPECT_EQ(s.misskey.visibility, QStringLiteral("public"));
    EXPECT_FALSE(s.misskey.enabled);
    EXPECT_EQ(s.bluesky.host, QStringLiteral("bsky.social"));
    EXPECT_FALSE(s.bluesky.enabled);
}

TEST(DestinationSettingsTest, SecretsAreEncipheredInTheFileAndReadBack) {
    const DestinationSettings s = everyFieldSet();
    IniFile ini = IniFile::fromBytes({});
    WriteDestinationSettings(ini, s);
    const QString file = QString::fromUtf8(ini.toBytes());

    // A new secret field has to be added to this list by hand, or the loop below will not look for
    // it in the file.
    const QStringList secrets = {s.mastodon.clientSecret, s.mastodon.accessToken,
                                 s.misskey.accessToken,   s.bluesky.appPassword,
                                 s.bluesky.accessJwt,     s.bluesky.refreshJwt};
    for (const QString &secret : secrets) {
        SCOPED_TRACE(secret.toStdString());
        EXPECT_FALSE(file.contains(secret));
        // The expected text comes from a second call of EncryptText, so the check needs equal
        // input to give equal output. The equals sign and the line feed around it make the match
        // cover the whole value.
        EXPECT_TRUE(file.contains(QLatin1Char('=') + EncryptText(secret) + QLatin1Char('\n')));
    }
    // The first three pieces span a line break and so also fix Enabled as the first key under its
    // header.
    for (const char *section : {"[Mastodon]\nEnabled=1\n", "[Misskey]\nEnabled=1\n",
                                "[Bluesky]\nEnabled=1\n", "\nHost=mastodon.example:8443\n",
                                "\nHandle=zentrel.example\n", "\nDid=did:plc:zentrel\n"})
        EXPECT_TRUE(file.contains(QString::fromUtf8(section))) << section;
    EXPECT_EQ(ReadDestinationSettings(IniFile::fromBytes(ini.toBytes())), s);
}

// Once a section is in the file it stays there, so that turning an account
// off or forgetting it is written as well; an empty secret stays empty.
TEST(DestinationSettingsTest, ASectionOnceWrittenKeepsEveryKeyAndEmptySecretsStayEmpty) {
    IniFile ini = IniFile::fromBytes({});
    WriteDestinationSettings(ini, everyFieldSet());
    // The first write has created the sections, so the defaults are now written out; written into
    // an empty IniFile they would have added nothing.
    WriteDestinationSettings(ini, DestinationSettings{});
    const QString file = QString::fromUtf8(ini.toBytes());
    EXPECT_TRUE(file.contains(QStringLiteral("[Mastodon]\nEnabled=0\nHost=\nClientId=\n"
                                             "ClientSecret=\nAccessToken=\n")));
    EXPECT_TRUE(file.contains(QStringLiteral("[Misskey]\nEnabled=0\nHost=\nAccessToken=\n")));
    EXPECT_TRUE(file.contains(QStringLiteral("[Bluesky]\nEnabled=0\nHost=bsky.social\n")));
    EXPECT_EQ(ReadDestinationSettings(ini), DestinationSettings{});
}

} // namespace
