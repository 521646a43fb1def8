/*
 * Loads and stores the options of four ini sections. Reading passes raw values through small
 * helpers that pick the API, decode templates and clamp thresholds. Writing sends [MainForm] and
 * [Contents] out unconditionally, then tests each [Twitter] and [Posting] key by itself. For those
 * later keys the default stands both in the read call and in the write test, and the two must
 * agree, or a value left out of the file would come back as a different one.
 */
#include "settings/optionssettings.h"

#include "common/cipher.h"
#include "compose/defaults.h"
#include "compose/tweettemplate.h"
#include "platform/inifile.h"

#include <algorithm>

namespace {

const QString MainForm = QStringLiteral("MainForm");
const QString Contents = QStringLiteral("Contents");
const QString Twitter = QStringLiteral("Twitter");
const QString Api = QStringLiteral("Api");
const QString DailyReserve = QStringLiteral("DailyReserve");
const QString Posting = QStringLiteral("Posting");
const QString StaleAfter = QStringLiteral("StaleAfter");
const QString OnlyChanges = QStringLiteral("OnlyChanges");
const QString Thread = QStringLiteral("Thread");

// "1.1" keeps Twitter 1.1 for whoever chose it; anything else, a missing key
// too, is X API v2: 1.1 posting is refused to every application registered
// today, and v2 takes the same tokens.
TwitterApi readApi(const IniFile &ini) {
    // The comparison is exact after trimming: " 1.1 " selects V1_1, while "1.10" or "1" selects
    // V2.
    return ini.readString(Twitter, Api, QString()).trimmed() == QStringLiteral("1.1")
               ? TwitterApi::V1_1
               : TwitterApi::V2;
}

QStringList readTemplate(const IniFile &ini, const QString &key, const QString &def) {
    // def is in stored form like the file's text, so both take the same decoding; the report
    // number entry is ensured afterwards, on the decoded list.
    return EnsureReportNumberEntry(TemplateFromStored(ini.readString(Contents, key, def)));
}

SendConditions readOwnConditions(const IniFile &ini) {
    SendConditions c;
    c.warningOnly = ini.readBool(MainForm, QStringLiteral("SendOnlyOnKeiho"), false);
    // Thresholds are stepper positions of half a step each: 10 stands for 5.0 and 7 for 3.5.
    c.magnitudePosition = ini.readInteger(MainForm, QStringLiteral("ConMagValue"), 10);
    c.intensityPosition = ini.readInteger(MainForm, QStringLiteral("ConShindoValue"), 7);
    c.magnitudeOn = ini.readBool(MainForm, QStringLiteral("MagEnabled"), false);
    c.intensityOn = ini.readBool(MainForm, QStringLiteral("ShindoEnabled"), true);
    return WithinStepperRanges(c);
}

} // namespace

SendConditions WithinStepperRanges(SendConditions c) {
    // A position of 25 becomes 18 for magnitude and 14 for intensity, and -3 becomes 0.
    // SettingsStore applies this to Vorlane's set as well.
    c.magnitudePosition = std::clamp(c.magnitudePosition, 0, MagnitudePositionMax);
    c.intensityPosition = std::clamp(c.intensityPosition, 0, IntensityPositionMax);
    return c;
}

OptionsSettings ReadOptionsSettings(const IniFile &ini) {
    OptionsSettings s;
    s.left = ini.readInteger(MainForm, QStringLiteral("Left"), 200);
    s.top = ini.readInteger(MainForm, QStringLiteral("Top"), 200);
    s.accessToken = ini.readString(MainForm, QStringLiteral("AccessToken"), QString());
    const QString secret = ini.readString(MainForm, QStringLiteral("AccessTokenSecret"), QString());
    // Empty text never reaches DecryptText; the member simply stays empty.
    if (!secret.isEmpty())
        s.accessTokenSecret = DecryptText(secret);
    s.eewEnabled = ini.readBool(Contents, QStringLiteral("EEWEnabled"), true);
    s.eewTemplate = readTemplate(ini, QStringLiteral("Body"), DefaultEEWTemplateStored());
    s.googleMapsURL =
        ini.readString(Contents, QStringLiteral("GoogleMapsURL"), DefaultGoogleMapsURL());
    s.kmmEnabled = ini.readBool(Contents, QStringLiteral("KMMEnabled"), false);
    s.kmmTemplate = readTemplate(ini, QStringLiteral("KMMBody"), DefaultKMMTemplateStored());
    s.conditionsOn = ini.readBool(MainForm, QStringLiteral("ConEnabled"), false);
    s.ownConditions = readOwnConditions(ini);
    s.useVorlaneCondition = ini.readBool(MainForm, QStringLiteral("UseVorlaneCondition"), true);
    s.twitterApi = readApi(ini);
    // Numbers out of range are pulled to the nearest bound, not replaced by the default: 5000
    // gives 1000 and -1 gives 0.
    s.twitterDailyReserve =
        std::clamp(ini.readInteger(Twitter, DailyReserve, DefaultDailyReserve), 0, DailyReserveMax);
    // The lower bound is not zero here: 0 gives 5, and 7200 gives 3600.
    s.staleAfterSeconds =
        std::clamp(ini.readInteger(Posting, StaleAfter, PostingSettings::DefaultStaleAfterSeconds),
                   StaleAfterMin, StaleAfterMax);
    s.onlyChanges = ini.readBool(Posting, OnlyChanges, false);
    s.thread = ini.readBool(Posting, Thread, false);
    return s;
}

void WriteOptionsSettings(IniFile &ini, const OptionsSettings &s) {
    ini.writeInteger(MainForm, QStringLiteral("Left"), s.left);
    ini.writeInteger(MainForm, QStringLiteral("Top"), s.top);
    ini.writeString(MainForm, QStringLiteral("AccessToken"), s.accessToken);
    // Counterpart of the reader's check: an empty secret is written as empty text, not as the
    // cipher's output for it.
    ini.writeString(MainForm, QStringLiteral("AccessTokenSecret"),
                    s.accessTokenSecret.isEmpty() ? QString() : EncryptText(s.accessTokenSecret));
    ini.writeBool(Contents, QStringLiteral("EEWEnabled"), s.eewEnabled);
    ini.writeString(Contents, QStringLiteral("Body"), TemplateToStored(s.eewTemplate));
    ini.writeString(Contents, QStringLiteral("GoogleMapsURL"), s.googleMapsURL);
    ini.writeBool(Contents, QStringLiteral("KMMEnabled"), s.kmmEnabled);
    ini.writeString(Contents, QStringLiteral("KMMBody"), TemplateToStored(s.kmmTemplate));
    ini.writeBool(MainForm, QStringLiteral("ConEnabled"), s.conditionsOn);
    // The own set is written whichever set is in force, so turning Vorlane's off in a later run
    // finds it again.
    const SendConditions &own = s.ownConditions;
    ini.writeBool(MainForm, QStringLiteral("SendOnlyOnKeiho"), own.warningOnly);
    ini.writeInteger(MainForm, QStringLiteral("ConMagValue"), own.magnitudePosition);
    ini.writeInteger(MainForm, QStringLiteral("ConShindoValue"), own.intensityPosition);
    ini.writeBool(MainForm, QStringLiteral("UseVorlaneCondition"), s.useVorlaneCondition);
    ini.writeBool(MainForm, QStringLiteral("MagEnabled"), own.magnitudeOn);
    ini.writeBool(MainForm, QStringLiteral("ShindoEnabled"), own.intensityOn);
    // The hasKey test lets a return to V2 replace a stored "1.1"; without it the old choice would
    // come back at the next read. "2" reads back as V2 because it is not "1.1".
    if (s.twitterApi != TwitterApi::V2 || ini.hasKey(Twitter, Api))
        ini.writeString(Twitter, Api,
                        s.twitterApi == TwitterApi::V2 ? QStringLiteral("2")
                                                       : QStringLiteral("1.1"));
    if (s.twitterDailyReserve != DefaultDailyReserve || ini.hasKey(Twitter, DailyReserve))
        ini.writeInteger(Twitter, DailyReserve, s.twitterDailyReserve);
    if (s.staleAfterSeconds != PostingSettings::DefaultStaleAfterSeconds ||
        ini.hasKey(Posting, StaleAfter))
        ini.writeInteger(Posting, StaleAfter, s.staleAfterSeconds);
    // The default is false, so the value itself serves as the test for a difference.
    if (s.onlyChanges || ini.hasKey(Posting, OnlyChanges))
        ini.writeBool(Posting, OnlyChanges, s.onlyChanges);
    if (s.thread || ini.hasKey(Posting, Thread))
        ini.writeBool(Posting, Thread, s.thread);
}
