// The sections of the feed and of its earthquake information as
// "Zentrel.ini" keeps them: [Feed] and [QuakeInfo].
#include "compose/quakeinfodefaults.h"
#include "compose/tweettemplate.h"
#include "platform/inifile.h"
#include "settings/zentrelsettings.h"
#include "support/newsettingsfile.h"

#include <gtest/gtest.h>

namespace {

// Checks the feed and earthquake sections through ReadSettings and WriteSettings, which handle the
// whole settings file, so the tests also see how these sections sit beside the others. One helper
// parses a text and returns its settings, the other writes the settings it has read back into the
// same IniFile. Sections at their defaults are left out of a file that lacks them, but are kept up
// to date once they are there.
ZentrelSettings readOf(const QByteArray &file) {
    return ReadSettings(IniFile::fromBytes(file));
}

QByteArray rewritten(const QByteArray &file) {
    IniFile ini = IniFile::fromBytes(file);
    WriteSettings(ini, ReadSettings(ini));
    return ini.toBytes();
}

TEST(FeedSettingsTest, AFileWithoutTheSectionsGivesTheDefaultsAndStaysAsItWas) {
    const QByteArray files[] = {
        NewSettingsFile().toUtf8(),
        NewSettingsFile().toUtf8() + "[Twitter]\nApi=2\n\n[Posting]\nThread=1\n",
    };
    for (const QByteArray &file : files) {
        SCOPED_TRACE(file.constData());
        const ZentrelSettings s = readOf(file);
        EXPECT_FALSE(s.feed.enabled);
        EXPECT_EQ(s.feed.host, QStringLiteral("api.p2pquake.net"));
        EXPECT_TRUE(s.quakeInfo.enabled);
        EXPECT_EQ(s.quakeInfo.minScale, 30);
        EXPECT_EQ(s.quakeInfo.entries, TemplateFromStored(DefaultQuakeInfoTemplateStored()));
        // Pins one entry by its own text, because the line before takes its expected value from
        // the same default template that is under test.
        EXPECT_EQ(s.quakeInfo.entries.last(), QStringLiteral("[出典: 気象庁]"));
        EXPECT_EQ(rewritten(file), IniFile::fromBytes(file).toBytes());
    }
}

TEST(FeedSettingsTest, UsedSectionsAreWrittenAfterTheOthersAndReadBack) {
    // Starting from the defaults keeps the other sections as NewSettingsFile has them, so the
    // expected text below is that layout plus the two new sections.
    ZentrelSettings s = readOf({});
    s.feed = {true, QStringLiteral("127.0.0.1:8443")};
    s.quakeInfo.enabled = false;
    s.quakeInfo.minScale = 45;
    s.quakeInfo.entries = {QStringLiteral("震央地名"), QStringLiteral("[出典: 気象庁]")};
    IniFile ini = IniFile::fromBytes(NewSettingsFile().toUtf8());
    WriteSettings(ini, s);
    const QString file = QString::fromUtf8(ini.toBytes());
    // The scale 45 is written as the text 震度5弱, and each template entry is followed by a comma,
    // the last one included.
    EXPECT_EQ(
        file.toStdString(),
        (NewSettingsFile() + QStringLiteral("[Feed]\nP2PQuake=1\nP2PQuakeHost=127.0.0.1:8443\n\n"
                                            "[QuakeInfo]\nEnabled=0\nMinIntensity=震度5弱\n"
                                            "Body=震央地名,[出典: 気象庁],\n\n"))
            .toStdString());
    EXPECT_EQ(ReadSettings(ini), s);

    // Once there, a section stays, also at its defaults.
    WriteSettings(ini, readOf({}));
    const QString back = QString::fromUtf8(ini.toBytes());
    EXPECT_TRUE(
        back.contains(QStringLiteral("[Feed]\nP2PQuake=0\nP2PQuakeHost=api.p2pquake.net\n")));
    EXPECT_TRUE(back.contains(QStringLiteral("[QuakeInfo]\nEnabled=1\nMinIntensity=震度3\nBody=") +
                              DefaultQuakeInfoTemplateStored()));
}

TEST(FeedSettingsTest, TheLeastIntensityReadsAsAPersonWritesIt) {
    // A scale is ten times the intensity, with 45 for 5弱 and 60 for 6強. The prefix 震度 and spaces
    // around the value may be there or not. A bare 5 does not say which half is meant, so it gives
    // the default 30, as do 0, unreadable text and an empty value.
    const struct {
        const char *value;
        int scale;
    } cases[] = {{"震度3", 30}, {"震度5弱", 45}, {"6強", 60}, {" 7 ", 70}, {"震度1", 10},
                 {"震度0", 30}, {"5", 30},       {"x", 30},   {"", 30}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(
            readOf(QByteArray("[QuakeInfo]\nMinIntensity=") + c.value + "\n").quakeInfo.minScale,
            c.scale);
    }
}

// An information has no report number: nothing is added to its template.
TEST(FeedSettingsTest, TheTemplateIsReadAsItStands) {
    // The comma at the end closes the last entry and does not begin an empty one, so this text
    // gives two entries.
    EXPECT_EQ(readOf("[QuakeInfo]\nBody=[a],震央地名,\n").quakeInfo.entries,
              (QStringList{"[a]", QStringLiteral("震央地名")}));
    // A key that is present but empty gives an empty template, whereas a missing section gives the
    // default one.
    EXPECT_TRUE(readOf("[QuakeInfo]\nBody=\n").quakeInfo.entries.isEmpty());
}

} // namespace
