// The settings of the options window as "Zentrel.ini" holds them.
#include "settings/optionssettings.h"

#include "common/cipher.h"
#include "compose/defaults.h"
#include "compose/tweettemplate.h"
#include "platform/inifile.h"
#include "support/newsettingsfile.h"
#include <functional>

#include <gtest/gtest.h>

namespace {

// Checks how the options are read from ini text, which values are replaced by defaults or brought
// into range, and what is written back. The small helpers chain together: text becomes an IniFile,
// the IniFile becomes settings, and settings become text again from an empty IniFile. Tests that
// depend on keys already being in a file keep one IniFile and write into it again, since the
// optional sections are treated differently once they exist.
IniFile iniOf(const char *text) {
    return IniFile::fromBytes(QByteArray(text));
}

OptionsSettings readOf(const char *text) {
    return ReadOptionsSettings(iniOf(text));
}

// The write starts from an empty IniFile, so the optional keys show up in the result only where a
// setting differs from its default.
QString writtenOf(const OptionsSettings &settings) {
    IniFile ini = IniFile::fromBytes({});
    WriteOptionsSettings(ini, settings);
    return QString::fromUtf8(ini.toBytes());
}

TEST(OptionsSettingsTest, AMissingFileGivesEveryDefault) {
    const OptionsSettings s = readOf("");
    EXPECT_EQ(s.left, 200);
    EXPECT_EQ(s.top, 200);
    EXPECT_TRUE(s.accessToken.isEmpty());
    EXPECT_TRUE(s.accessTokenSecret.isEmpty());
    EXPECT_TRUE(s.eewEnabled);
    EXPECT_EQ(s.eewTemplate, TemplateFromStored(DefaultEEWTemplateStored()));
    // The count is fixed by hand because the line before compares the template with its own
    // source. A change to the default template has to change this number too.
    EXPECT_EQ(s.eewTemplate.size(), 33);
    EXPECT_EQ(s.googleMapsURL, DefaultGoogleMapsURL());
    EXPECT_FALSE(s.kmmEnabled);
    EXPECT_EQ(s.kmmTemplate.size(), 17);
    EXPECT_FALSE(s.conditionsOn);
    EXPECT_FALSE(s.ownConditions.warningOnly);
    EXPECT_EQ(s.ownConditions.magnitudePosition, 10);
    EXPECT_FALSE(s.ownConditions.magnitudeOn);
    EXPECT_EQ(s.ownConditions.intensityPosition, 7);
    EXPECT_TRUE(s.ownConditions.intensityOn);
    EXPECT_TRUE(s.useVorlaneCondition);
}

TEST(OptionsSettingsTest, ANewFileHasTheKnownLayout) {
    // Compares the complete text, so a change in the order of sections or keys, or in a default
    // value, fails here.
    EXPECT_EQ(writtenOf(readOf("")), NewSettingsFile());
}

// Each case looks at different fields, so it brings its own check. std::function gives the lambdas
// one common type, whether or not they capture anything.
struct ReadCase {
    const char *name;
    const char *ini;
    std::function<void(const OptionsSettings &)> check;
};

TEST(OptionsSettingsTest, StoredValuesReadAsTheirTypesWithDefaultsForTheRest) {
    // The template lambdas capture this string by reference, so it has to outlive the loop that
    // calls them.
    const QString number = QStringLiteral("報番号");
    const QList<ReadCase> cases = {
        {"template without 報番号 gains it first", "[Contents]\nBody=[a],現在時間,\n",
         [&](const OptionsSettings &s) {
             // The stored text holds two entries, and reading puts 報番号 in front of them, which
             // makes three.
             EXPECT_EQ(s.eewTemplate, (QStringList{number, "[a]", QStringLiteral("現在時間")}));
         }},
        {"template with 報番号 keeps its order", "[Contents]\nKMMBody=[a],報番号,<改行>,\n",
         [&](const OptionsSettings &s) {
             // Here 報番号 is already the second entry, so it is neither moved to the front nor added
             // again.
             EXPECT_EQ(s.kmmTemplate, (QStringList{"[a]", number, QStringLiteral("<改行>")}));
         }},
        {"empty template is 報番号 alone", "[Contents]\nBody=\n",
         [&](const OptionsSettings &s) { EXPECT_EQ(s.eewTemplate, QStringList{number}); }},
        {"hexadecimal position", "[MainForm]\nConMagValue=0x0C\n",
         [](const OptionsSettings &s) { EXPECT_EQ(s.ownConditions.magnitudePosition, 12); }},
        {"unreadable position gives the default", "[MainForm]\nConMagValue=abc\n",
         [](const OptionsSettings &s) { EXPECT_EQ(s.ownConditions.magnitudePosition, 10); }},
        {"positions come into the steppers' ranges",
         "[MainForm]\nConMagValue=40\nConShindoValue=-3\n",
         [](const OptionsSettings &s) {
             // A number out of range moves to the nearest end, 40 to 18 and -3 to 0, while text
             // that is no number gives the default, as in the case before.
             EXPECT_EQ(s.ownConditions.magnitudePosition, 18);
             EXPECT_EQ(s.ownConditions.intensityPosition, 0);
         }},
        {"intensity above its range", "[mainform]\nconshindovalue=15\n",
         [](const OptionsSettings &s) { EXPECT_EQ(s.ownConditions.intensityPosition, 14); }},
        {"any Boolean other than 0 is true", "[MainForm]\nConEnabled=2\nShindoEnabled=0\n",
         [](const OptionsSettings &s) {
             EXPECT_TRUE(s.conditionsOn);
             EXPECT_FALSE(s.ownConditions.intensityOn);
         }},
        {"position and choice", "[MainForm]\nLeft=-20\nTop=5000\nUseVorlaneCondition=0\n",
         [](const OptionsSettings &s) {
             // The window position is taken as it stands, negative or large, unlike the stepper
             // positions.
             EXPECT_EQ(s.left, -20);
             EXPECT_EQ(s.top, 5000);
             EXPECT_FALSE(s.useVorlaneCondition);
         }},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        c.check(readOf(c.ini));
    }
}

TEST(OptionsSettingsTest, ABooleanIsWrittenBackAsOneOrZero) {
    const OptionsSettings s = readOf("[MainForm]\nConEnabled=2\n");
    // The 2 is read as true and its original form is not kept, so the write gives 1.
    EXPECT_TRUE(writtenOf(s).contains(QStringLiteral("\nConEnabled=1\n")));
}

TEST(OptionsSettingsTest, TheSecretIsStoredEncipheredAndAnEmptyOneStaysEmpty) {
    OptionsSettings s = readOf("");
    s.accessToken = QStringLiteral("1234-token");
    s.accessTokenSecret = QStringLiteral("secret-秘密");
    IniFile ini = IniFile::fromBytes({});
    WriteOptionsSettings(ini, s);
    // Reads the raw value from the IniFile, because ReadOptionsSettings would already have
    // deciphered it.
    const QString stored =
        ini.readString(QStringLiteral("MainForm"), QStringLiteral("AccessTokenSecret"), QString());
    // Holds only as long as EncryptText gives the same result for the same input.
    EXPECT_EQ(stored, EncryptText(s.accessTokenSecret));
    EXPECT_FALSE(stored.contains(QStringLiteral("secret")));
    EXPECT_EQ(ini.readString(QStringLiteral("MainForm"), QStringLiteral("AccessToken"), {}),
              s.accessToken);
    EXPECT_EQ(ReadOptionsSettings(ini).accessTokenSecret, s.accessTokenSecret);

    // The IniFile still holds the enciphered secret from the first write, so this also shows that
    // clearing the secret replaces the old value.
    s.accessTokenSecret.clear();
    WriteOptionsSettings(ini, s);
    // The fallback text is not empty, so a missing key cannot pass for an empty value.
    EXPECT_TRUE(ini.readString(QStringLiteral("MainForm"), QStringLiteral("AccessTokenSecret"),
                               QStringLiteral("unset"))
                    .isEmpty());
}

TEST(OptionsSettingsTest, ALiteralHoldingACommaComesBackAsTwoEntries) {
    OptionsSettings s = readOf("");
    // The comma separates entries in the stored text and is not escaped, so these two entries are
    // read back as three.
    s.eewTemplate = {QStringLiteral("報番号"), QStringLiteral("[5,0]")};
    IniFile ini = IniFile::fromBytes({});
    WriteOptionsSettings(ini, s);
    EXPECT_EQ(ReadOptionsSettings(ini).eewTemplate,
              (QStringList{QStringLiteral("報番号"), QStringLiteral("[5"), QStringLiteral("0]")}));
}

TEST(OptionsSettingsTest, TheOwnConditionsAreWrittenAsTheyStand) {
    OptionsSettings s = readOf("");
    // Filled by position: warning only, magnitude position and switch, intensity position and
    // switch. Each value differs from its default, so a key that is not written or not read shows
    // up below. The intensity position 3 has to survive although its switch is off.
    s.ownConditions = {true, 12, true, 3, false};
    s.useVorlaneCondition = false;
    const OptionsSettings back = ReadOptionsSettings(iniOf(writtenOf(s).toUtf8().constData()));
    EXPECT_TRUE(back.ownConditions.warningOnly);
    EXPECT_EQ(back.ownConditions.magnitudePosition, 12);
    EXPECT_TRUE(back.ownConditions.magnitudeOn);
    EXPECT_EQ(back.ownConditions.intensityPosition, 3);
    EXPECT_FALSE(back.ownConditions.intensityOn);
    EXPECT_FALSE(back.useVorlaneCondition);
}

} // namespace

namespace {

TEST(OptionsSettingsTest, TheApiChoiceAndTheAgeLimitReadWithTheirDefaultsAndRanges) {
    // Spaces around the Api value are ignored, and an unknown version such as 3 gives V2. An
    // unreadable StaleAfter gives 60, while a number out of range goes to the nearer limit, so 0
    // becomes StaleAfterMin and not the default.
    const struct {
        const char *ini;
        TwitterApi api;
        int staleAfter;
        bool onlyChanges;
        bool thread;
    } cases[] = {
        {"", TwitterApi::V2, 60, false, false},
        {"[Twitter]\nApi=2\n[Posting]\nStaleAfter=90\n", TwitterApi::V2, 90, false, false},
        {"[Twitter]\nApi= 2 \n", TwitterApi::V2, 60, false, false},
        {"[Twitter]\nApi=1.1\n", TwitterApi::V1_1, 60, false, false},
        {"[Twitter]\nApi= 1.1\n", TwitterApi::V1_1, 60, false, false},
        {"[Twitter]\nApi=3\n[Posting]\nStaleAfter=x\n", TwitterApi::V2, 60, false, false},
        {"[Posting]\nStaleAfter=0\n", TwitterApi::V2, StaleAfterMin, false, false},
        {"[Posting]\nStaleAfter=99999\n", TwitterApi::V2, StaleAfterMax, false, false},
        {"[Posting]\nOnlyChanges=1\nThread=1\n", TwitterApi::V2, 60, true, true},
        {"[Posting]\nOnlyChanges=0\nThread=1\n", TwitterApi::V2, 60, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ini);
        const OptionsSettings s = readOf(c.ini);
        EXPECT_EQ(s.twitterApi, c.api);
        EXPECT_EQ(s.staleAfterSeconds, c.staleAfter);
        EXPECT_EQ(s.onlyChanges, c.onlyChanges);
        EXPECT_EQ(s.thread, c.thread);
    }
}

TEST(OptionsSettingsTest, TheDailyReserveReadsWithItsDefaultAndRange) {
    // Zero is a valid reserve and is not taken for a missing value. A negative number is raised to
    // 0, a too large one is lowered to DailyReserveMax, and only a missing or unreadable one gives
    // the default.
    const struct {
        const char *ini;
        int reserve;
    } cases[] = {
        {"", DefaultDailyReserve},
        {"[Twitter]\nDailyReserve=5\n", 5},
        {"[Twitter]\nDailyReserve=0\n", 0},
        {"[Twitter]\nDailyReserve=-4\n", 0},
        {"[Twitter]\nDailyReserve=99999\n", DailyReserveMax},
        {"[Twitter]\nDailyReserve=some\n", DefaultDailyReserve},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readOf(c.ini).twitterDailyReserve, c.reserve) << c.ini;
}

TEST(OptionsSettingsTest, TheNewSectionsAreWrittenAfterTheOthersOnlyWhenUsed) {
    // At their defaults in a file that never had them: the file stays as it was.
    EXPECT_EQ(writtenOf(readOf("")), NewSettingsFile());

    // All five optional settings are moved off their defaults, since one left at its default would
    // not be written to a new file.
    OptionsSettings s = readOf("");
    s.twitterApi = TwitterApi::V1_1;
    s.staleAfterSeconds = 90;
    s.onlyChanges = true;
    s.thread = true;
    s.twitterDailyReserve = 5;
    const QString written = writtenOf(s);
    EXPECT_TRUE(written.startsWith(NewSettingsFile())) << written.toStdString();
    // Cuts off the known layout, so that the checks below can match only in the text that was
    // added after it.
    const QString added = written.mid(NewSettingsFile().size());
    EXPECT_TRUE(added.contains(QStringLiteral("[Twitter]")));
    EXPECT_TRUE(added.contains(QStringLiteral("Api=1.1")));
    EXPECT_TRUE(added.contains(QStringLiteral("[Posting]")));
    EXPECT_TRUE(added.contains(QStringLiteral("StaleAfter=90")));
    EXPECT_TRUE(added.contains(QStringLiteral("OnlyChanges=1")));
    EXPECT_TRUE(added.contains(QStringLiteral("Thread=1")));
    EXPECT_TRUE(added.contains(QStringLiteral("DailyReserve=5")));

    // Once there, a key stays, also when set back to its default.
    IniFile ini = iniOf("[Twitter]\nApi=1.1\n[Posting]\nThread=1\n");
    // This IniFile holds one key in each of the two sections, and the same object is written to
    // again, so the write can see which keys were there.
    OptionsSettings back = ReadOptionsSettings(ini);
    back.twitterApi = TwitterApi::V2;
    back.thread = false;
    WriteOptionsSettings(ini, back);
    const QString rewritten = QString::fromUtf8(ini.toBytes());
    EXPECT_TRUE(rewritten.contains(QStringLiteral("Api=2")));
    EXPECT_TRUE(rewritten.contains(QStringLiteral("Thread=0")));
    // The choice is made for each key and not for the whole section: [Posting] is there because of
    // Thread, yet OnlyChanges, which is at its default and was not in the file, is not added.
    EXPECT_FALSE(rewritten.contains(QStringLiteral("OnlyChanges")));
}

} // namespace
