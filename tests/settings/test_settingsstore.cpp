// The settings while Zentrel runs: read once, told of each change, written
// into the settings object and to disk.
#include "settings/settingsstore.h"

#include "common/cipher.h"
#include "platform/inifile.h"
#include "settings/sendconditionsets.h"
#include "support/newsettingsfile.h"
#include "support/tempappdir.h"

#include <QFile>
#include <QSignalSpy>
#include <QStringEncoder>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Every key away from its default, as Zentrel writes such a file.
QByteArray everySectionInUse() {
    // Reading an empty file yields the defaults, so just the values assigned below differ from
    // them.
    ZentrelSettings s = ReadSettings(IniFile::fromBytes({}));
    s.options.accessToken = QStringLiteral("1234-token");
    s.options.accessTokenSecret = QStringLiteral("secret");
    s.options.ownConditions = {true, 12, true, 3, false};
    s.options.useVorlaneCondition = false;
    s.options.twitterApi = TwitterApi::V1_1;
    s.options.staleAfterSeconds = 90;
    s.options.onlyChanges = true;
    s.options.thread = true;
    s.destinations.mastodon = {true,
                               QStringLiteral("mastodon.example"),
                               QStringLiteral("client-id"),
                               QStringLiteral("client secret"),
                               QStringLiteral("access token"),
                               QStringLiteral("unlisted"),
                               QStringLiteral("@zentrel")};
    s.destinations.bluesky.enabled = true;
    s.destinations.bluesky.handle = QStringLiteral("zentrel.example");
    s.feed = {true, QStringLiteral("p2p.example:8443")};
    s.quakeInfo.minScale = 50;
    // Dropping the last entry makes the list differ from the default without naming an entry.
    s.quakeInfo.entries.removeLast();
    IniFile ini = IniFile::fromBytes({});
    WriteSettings(ini, s);
    return ini.toBytes();
}

QByteArray utf16LE(const QByteArray &utf8) {
    // QStringEncoder writes no byte order mark unless asked to, so FF FE is put in front by hand.
    return "\xFF\xFE" +
           QByteArray(QStringEncoder(QStringConverter::Utf16LE)(QString::fromUtf8(utf8)));
}

TEST(SettingsStoreTest, AFileZentrelWroteComesBackByteForByte) {
    const struct {
        const char *name;
        QByteArray file;
    } cases[] = {
        {"a new file", NewSettingsFile().toUtf8()},
        {"every section in use", everySectionInUse()},
        {"every section in use, UTF-16LE", utf16LE(everySectionInUse())},
        {"the first sections only, UTF-16LE", utf16LE(NewSettingsFile().toUtf8())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDir dir;
        const QString path = dir.file(QStringLiteral("Zentrel.ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.file);
        // Closing flushes the bytes to disk before IniFile reads the same path.
        file.close();

        IniFile ini(path);
        SettingsStore store(&ini);
        // No setting is touched between reading and writing, so a differing byte can come only
        // from the round trip itself: the order of keys, the blank lines, the line breaks or the
        // encoding.
        store.writeFileNow();
        EXPECT_EQ(dir.read(QStringLiteral("Zentrel.ini")), c.file);
        EXPECT_TRUE(dir.errorLogLines().isEmpty());
    }
}

TEST(SettingsStoreTest, TheRunValuesStartFromTheFile) {
    // The access token stands in the file as plain text but the secret enciphered, so the test
    // enciphers "sec" here and expects it back in clear in the pair in force.
    IniFile ini = IniFile::fromBytes(
        "[MainForm]\nAccessToken=tok\nAccessTokenSecret=" + EncryptText("sec").toUtf8() +
        "\nConMagValue=12\nUseVorlaneCondition=0\n[Mastodon]\nHost=mastodon.example\n");
    SettingsStore store(&ini);
    EXPECT_EQ(store.settings(), ReadSettings(ini));
    EXPECT_EQ(store.settings().destinations.mastodon.host, QStringLiteral("mastodon.example"));
    // The file chooses the own set (UseVorlaneCondition=0), yet Vorlane's set still starts as a
    // copy of the own conditions, here with magnitude position 12.
    EXPECT_EQ(store.vorlanePopupSet(),
              PopupSetFromConditions(store.settings().options.ownConditions));
    EXPECT_EQ(store.twitterTokensInForce(), (TwitterTokens{"tok", "sec"}));
    EXPECT_FALSE(store.kmmLogOnly());

    // Without a settings object: the defaults, and nothing to write to.
    SettingsStore none(nullptr);
    EXPECT_EQ(none.settings(), ReadSettings(IniFile::fromBytes({})));
    // Nothing is asserted after this call: it only has to return when there is no settings object.
    none.writeFileNow();
}

TEST(SettingsStoreTest, ChangedIsToldOnceForEachValueThatChanged) {
    SettingsStore store(nullptr);
    QSignalSpy changed(&store, &SettingsStore::changed);
    const ZentrelSettings start = store.settings();
    ZentrelSettings other = start;
    other.options.kmmEnabled = true;
    VorlanePopupSet vorlane = store.vorlanePopupSet();
    vorlane.VorlaneMag = 3;

    // The cases share one store and run in this order, so each "same" case has to come before the
    // one that changes its value. Setting start after other, for example, would itself be a change
    // and be told once.
    const struct {
        const char *what;
        std::function<void()> change;
        int told;
    } cases[] = {
        {"the same settings", [&] { store.setSettings(start); }, 0},
        {"other settings", [&] { store.setSettings(other); }, 1},
        {"the same Vorlane set", [&] { store.setVorlanePopupSet(store.vorlanePopupSet()); }, 0},
        {"another Vorlane set", [&] { store.setVorlanePopupSet(vorlane); }, 1},
        {"log only off again", [&] { store.setKmmLogOnly(false); }, 0},
        {"log only on", [&] { store.setKmmLogOnly(true); }, 1},
        {"the same pair", [&] { store.setTwitterTokensInForce({}); }, 0},
        {"another pair",
         [&] {
             store.setTwitterTokensInForce({"a", "b"});
         },
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the spy leaves the count with the signals of this case alone.
        changed.clear();
        c.change();
        EXPECT_EQ(changed.count(), c.told);
    }
}

TEST(SettingsStoreTest, TheEngineReadsTheSettingsWithTheConditionsInForce) {
    // The values are chosen away from the defaults so that each one must have come from the file.
    // EEWEnabled=0 beside ConEnabled=1 also shows that the conditions switch is passed on by
    // itself, even while the reports are off.
    IniFile ini = IniFile::fromBytes("[MainForm]\nConEnabled=1\nConMagValue=12\n"
                                     "[Contents]\nEEWEnabled=0\nKMMEnabled=1\nKMMBody=報番号,\n"
                                     "GoogleMapsURL=https://maps.example/?q=LatLon\n"
                                     "[Posting]\nStaleAfter=90\nOnlyChanges=1\nThread=1\n"
                                     "[QuakeInfo]\nEnabled=0\nMinIntensity=震度4\nBody=津波,\n");
    SettingsStore store(&ini);
    store.setKmmLogOnly(true);
    const OptionsSettings &o = store.settings().options;
    PostingSettings s = store.postingSettings();
    EXPECT_FALSE(s.eew.enabled);
    EXPECT_TRUE(s.eew.conditionsOn);
    EXPECT_EQ(s.eew.entries, o.eewTemplate);
    EXPECT_TRUE(s.kmm.enabled);
    EXPECT_TRUE(s.kmm.logOnly);
    // The comma after the stored item ends it and does not start an empty second entry.
    EXPECT_EQ(s.kmm.entries, QStringList{QStringLiteral("報番号")});
    EXPECT_EQ(s.mapsUrl, QStringLiteral("https://maps.example/?q=LatLon"));
    EXPECT_EQ(s.staleAfterSeconds, 90);
    EXPECT_TRUE(s.onlyChanges);
    EXPECT_TRUE(s.thread);
    EXPECT_FALSE(s.quakeInfo.enabled);
    // The intensity is stored as text and handed on as a number: 震度4 becomes 40.
    EXPECT_EQ(s.quakeInfo.minScale, 40);
    EXPECT_EQ(s.quakeInfo.entries, QStringList{QStringLiteral("津波")});

    // Vorlane's set is in force (the default): at first the copy of the own set.
    EXPECT_EQ(s.eew.conditions, o.ownConditions);
    EXPECT_EQ(s.eew.conditions.magnitudePosition, 12);
    // Vorlane's thresholds are held within the steppers' ranges.
    store.setVorlanePopupSet({true, true, false, 40, 30});
    // s is a copy made earlier, so the settings have to be fetched again to show the new set.
    s = store.postingSettings();
    EXPECT_EQ(s.eew.conditions, (SendConditions{true, 18, true, 14, false}));

    ZentrelSettings own = store.settings();
    own.options.useVorlaneCondition = false;
    // Only the choice changes here. The own conditions were untouched by the edit of Vorlane's
    // set, so the engine gets magnitude position 12 again instead of 18.
    store.setSettings(own);
    EXPECT_EQ(store.postingSettings().eew.conditions, own.options.ownConditions);
}

TEST(SettingsStoreTest, AWriteTakesTheEditsHandedInJustBefore) {
    IniFile ini = IniFile::fromBytes({});
    SettingsStore store(&ini);
    // The handler plays a window that hands in its edits at the last moment. It runs directly
    // inside the signal, so the store already holds Left = 55 when the emitting call goes on.
    QObject::connect(&store, &SettingsStore::aboutToWrite, [&store] {
        ZentrelSettings s = store.settings();
        s.options.left = 55;
        store.setSettings(s);
    });
    store.WriteIni();
    // A write that collected its values before the signal would leave the default 200 here, and a
    // missing key would read as 0.
    EXPECT_EQ(ini.readInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), 0), 55);
}

TEST(SettingsStoreTest, AFileThatCannotBeWrittenIsLoggedOnce) {
    TempAppDir dir;
    // The folder is never created, so the file cannot be opened for writing.
    IniFile ini(dir.file(QStringLiteral("missing-folder/Zentrel.ini")));
    SettingsStore store(&ini);
    store.writeFileNow();
    const QStringList errors = dir.errorLogLines();
    // This has to be an ASSERT because errors[0] is read next and would be out of range on an
    // empty list.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("-TOptionsForm.WriteIni:")))
        << errors[0].toStdString();
}

} // namespace
