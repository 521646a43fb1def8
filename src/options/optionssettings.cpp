/*
 * Moves the options between an OptionsSettings value and two ini sections, with one function for
 * each direction. Reading gives each absent key a default, so an empty file still yields a
 * complete set of options. Templates and the token secret are kept in a converted form, and the
 * two directions undo each other. A section, key or conversion changed on one side must be changed
 * on the other too, or saved values are lost or misread at the next load.
 */
#include "options/optionssettings.h"

#include "common/cipher.h"
#include "compose/defaults.h"
#include "compose/tweettemplate.h"
#include "platform/inifile.h"

#include <algorithm>

namespace {

const QString MainForm = QStringLiteral("MainForm");
const QString Contents = QStringLiteral("Contents");

// The default goes through the same conversion as a saved value, so def must be in the stored
// form, not a list of template entries. EnsureReportNumberEntry runs last and so applies to saved
// templates and defaults alike.
QStringList readTemplate(const IniFile &ini, const QString &key, const QString &def) {
    return EnsureReportNumberEntry(TemplateFromStored(ini.ReadString(Contents, key, def)));
}

SendConditions readOwnConditions(const IniFile &ini) {
    SendConditions c;
    c.warningOnly = ini.ReadBool(MainForm, QStringLiteral("SendOnlyOnKeiho"), false);
    // The clamp keeps a hand-edited file from giving a position outside the range the page's
    // stepper is built with: -3 becomes 0, and a value that is too large becomes
    // MagnitudePositionMax. Positions count half steps, so the default 10 means 5.0.
    c.magnitudePosition = std::clamp(ini.ReadInteger(MainForm, QStringLiteral("ConMagValue"), 10),
                                     0, MagnitudePositionMax);
    // The default 7 means 3.5, by the same half steps.
    c.intensityPosition = std::clamp(ini.ReadInteger(MainForm, QStringLiteral("ConShindoValue"), 7),
                                     0, IntensityPositionMax);
    c.magnitudeOn = ini.ReadBool(MainForm, QStringLiteral("MagEnabled"), false);
    c.intensityOn = ini.ReadBool(MainForm, QStringLiteral("ShindoEnabled"), true);
    return c;
}

} // namespace

OptionsSettings ReadOptionsSettings(const IniFile &ini) {
    OptionsSettings s;
    s.left = ini.ReadInteger(MainForm, QStringLiteral("Left"), 200);
    s.top = ini.ReadInteger(MainForm, QStringLiteral("Top"), 200);
    s.accessToken = ini.ReadString(MainForm, QStringLiteral("AccessToken"), QString());
    const QString secret = ini.ReadString(MainForm, QStringLiteral("AccessTokenSecret"), QString());
    // An empty entry means that no secret is stored, so it is left empty and not passed to
    // DecryptText.
    if (!secret.isEmpty())
        s.accessTokenSecret = DecryptText(secret);
    s.eewEnabled = ini.ReadBool(Contents, QStringLiteral("EEWEnabled"), true);
    s.eewTemplate = readTemplate(ini, QStringLiteral("Body"), DefaultEEWTemplateStored());
    s.googleMapsURL =
        ini.ReadString(Contents, QStringLiteral("GoogleMapsURL"), DefaultGoogleMapsURL());
    s.kmmEnabled = ini.ReadBool(Contents, QStringLiteral("KMMEnabled"), false);
    s.kmmTemplate = readTemplate(ini, QStringLiteral("KMMBody"), DefaultKMMTemplateStored());
    s.conditionsOn = ini.ReadBool(MainForm, QStringLiteral("ConEnabled"), false);
    s.ownConditions = readOwnConditions(ini);
    s.useVorlaneCondition = ini.ReadBool(MainForm, QStringLiteral("UseVorlaneCondition"), true);
    return s;
}

void WriteOptionsSettings(IniFile &ini, const OptionsSettings &s) {
    ini.WriteInteger(MainForm, QStringLiteral("Left"), s.left);
    ini.WriteInteger(MainForm, QStringLiteral("Top"), s.top);
    ini.WriteString(MainForm, QStringLiteral("AccessToken"), s.accessToken);
    // An empty secret is written as empty text, not encrypted, because the reader takes an empty
    // entry as "no secret".
    ini.WriteString(MainForm, QStringLiteral("AccessTokenSecret"),
                    s.accessTokenSecret.isEmpty() ? QString() : EncryptText(s.accessTokenSecret));
    ini.WriteBool(Contents, QStringLiteral("EEWEnabled"), s.eewEnabled);
    ini.WriteString(Contents, QStringLiteral("Body"), TemplateToStored(s.eewTemplate));
    ini.WriteString(Contents, QStringLiteral("GoogleMapsURL"), s.googleMapsURL);
    ini.WriteBool(Contents, QStringLiteral("KMMEnabled"), s.kmmEnabled);
    ini.WriteString(Contents, QStringLiteral("KMMBody"), TemplateToStored(s.kmmTemplate));
    ini.WriteBool(MainForm, QStringLiteral("ConEnabled"), s.conditionsOn);
    // The own conditions are written even while Vorlane's set is in use; the choice has its own
    // key, so switching back later finds them again.
    const SendConditions &own = s.ownConditions;
    ini.WriteBool(MainForm, QStringLiteral("SendOnlyOnKeiho"), own.warningOnly);
    ini.WriteInteger(MainForm, QStringLiteral("ConMagValue"), own.magnitudePosition);
    ini.WriteInteger(MainForm, QStringLiteral("ConShindoValue"), own.intensityPosition);
    ini.WriteBool(MainForm, QStringLiteral("UseVorlaneCondition"), s.useVorlaneCondition);
    ini.WriteBool(MainForm, QStringLiteral("MagEnabled"), own.magnitudeOn);
    ini.WriteBool(MainForm, QStringLiteral("ShindoEnabled"), own.intensityOn);
}
