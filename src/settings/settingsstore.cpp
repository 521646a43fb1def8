/*
 * Holds the running settings and tells listeners when one changes. The constructor reads the ini
 * object once; the setters then go through change(), and the const getters combine the parts for
 * the posting engine. WriteIni moves the stored part back into the ini object, and writeFileNow
 * also sends that to disk. Vorlane's set, the KMM switch and the tokens in force live beside
 * m_settings, so WriteSettings does not receive them.
 */
#include "settings/settingsstore.h"

#include "common/handlerguard.h"
#include "common/logplaces.h"
#include "platform/inifile.h"
#include "settings/sendconditionsets.h"

SettingsStore::SettingsStore(IniFile *settingsIni, QObject *parent)
    : QObject(parent), m_settingsIni(settingsIni) {
    ReadIni();
}

void SettingsStore::ReadIni() {
    // Without a settings object every key has its default, as in a new file.
    m_settings = ReadSettings(IniFile::fromBytes({}));
    // The assignment happens only once ReadSettings has returned, so an exception midway leaves
    // the defaults set above.
    if (m_settingsIni)
        RunHandler(LogPlace::ReadIni, [this] { m_settings = ReadSettings(*m_settingsIni); });
    const OptionsSettings &o = m_settings.options;
    // Assigned directly, without change(), so no signal goes out from here.
    m_vorlane = PopupSetFromConditions(o.ownConditions);
    m_tokensInForce = {o.accessToken, o.accessTokenSecret};
}

template <typename Value> void SettingsStore::change(Value &value, const Value &next) {
    if (next == value)
        return;
    // Stored before the signal, so a directly connected slot already reads the new value.
    value = next;
    emit changed();
}

void SettingsStore::setSettings(const ZentrelSettings &settings) {
    change(m_settings, settings);
}

void SettingsStore::setVorlanePopupSet(const VorlanePopupSet &set) {
    change(m_vorlane, set);
}

void SettingsStore::setKmmLogOnly(bool on) {
    change(m_kmmLogOnly, on);
}

void SettingsStore::setTwitterTokensInForce(const TwitterTokens &tokens) {
    change(m_tokensInForce, tokens);
}

SendConditions SettingsStore::conditionsInForce() const {
    const OptionsSettings &o = m_settings.options;
    // The steppers hold Vorlane's thresholds within their ranges, and so
    // does the EEW path whether the page shows them or not.
    return o.useVorlaneCondition ? WithinStepperRanges(ConditionsFromPopupSet(m_vorlane))
                                 : o.ownConditions;
}

PostingSettings SettingsStore::postingSettings() const {
    const OptionsSettings &o = m_settings.options;
    PostingSettings s;
    s.eew = {o.eewEnabled, o.conditionsOn, conditionsInForce(), o.eewTemplate};
    s.kmm = {o.kmmEnabled, m_kmmLogOnly, o.kmmTemplate};
    const QuakeInfoSettings &q = m_settings.quakeInfo;
    s.quakeInfo = {q.enabled, q.minScale, q.entries};
    s.mapsUrl = o.googleMapsURL;
    s.staleAfterSeconds = o.staleAfterSeconds;
    s.onlyChanges = o.onlyChanges;
    s.thread = o.thread;
    return s;
}

void SettingsStore::WriteIni() {
    // Must come first: directly connected slots finish before emit returns, so what they hand to
    // setSettings is in m_settings when it is written.
    emit aboutToWrite();
    if (m_settingsIni)
        RunHandler(LogPlace::WriteIni, [this] { WriteSettings(*m_settingsIni, m_settings); });
}

void SettingsStore::writeFileNow() {
    WriteIni();
    if (m_settingsIni)
        RunHandler(LogPlace::WriteIni, [this] { m_settingsIni->updateFile(); });
}
