/*
 * Loads and stores the 地震情報 options around one helper, defaults(), which gives the reader its
 * starting values and the writer its measure of what has changed. The least intensity is held as a
 * number but stored as text, and only codes in QuakeInfoMinScales() are accepted back.
 */
#include "settings/quakeinfosettings.h"

#include "compose/quakeinfodefaults.h"
#include "compose/tweettemplate.h"
#include "platform/inifile.h"

namespace {

const QString QuakeInfo = QStringLiteral("QuakeInfo");
const QString Enabled = QStringLiteral("Enabled");
const QString MinIntensity = QStringLiteral("MinIntensity");
const QString Body = QStringLiteral("Body");

// A plain QuakeInfoSettings{} has no entries, so the template is added here; comparing with the
// bare struct could make an untouched section look used.
QuakeInfoSettings defaults() {
    QuakeInfoSettings s;
    s.entries = TemplateFromStored(DefaultQuakeInfoTemplateStored());
    return s;
}

int readMinScale(const IniFile &ini, int def) {
    const std::optional<int> scale =
        IntensityScaleFromText(ini.readString(QuakeInfo, MinIntensity, QString()));
    // Text that names no scale and a scale outside the list both end in def.
    return scale && QuakeInfoMinScales().contains(*scale) ? *scale : def;
}

} // namespace

const QList<int> &QuakeInfoMinScales() {
    static const QList<int> scales = {10, 20, 30, 40, 45, 50, 55, 60, 70};
    return scales;
}

QuakeInfoSettings ReadQuakeInfoSettings(const IniFile &ini) {
    QuakeInfoSettings s = defaults();
    s.enabled = ini.readBool(QuakeInfo, Enabled, s.enabled);
    s.minScale = readMinScale(ini, s.minScale);
    // The key is tested first so that an empty Body is decoded as it stands and does not bring the
    // default template back.
    if (ini.hasKey(QuakeInfo, Body))
        s.entries = TemplateFromStored(ini.readString(QuakeInfo, Body, QString()));
    return s;
}

void WriteQuakeInfoSettings(IniFile &ini, const QuakeInfoSettings &s) {
    const bool inUse = s != defaults() || ini.hasKey(QuakeInfo, Enabled) ||
                       ini.hasKey(QuakeInfo, MinIntensity) || ini.hasKey(QuakeInfo, Body);
    if (!inUse)
        return;
    ini.writeBool(QuakeInfo, Enabled, s.enabled);
    ini.writeString(QuakeInfo, MinIntensity, QStringLiteral("震度") + IntensityText(s.minScale));
    ini.writeString(QuakeInfo, Body, TemplateToStored(s.entries));
}
