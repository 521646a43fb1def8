/*
 * Reads and writes all settings by calling each group's own pair of functions, in the same order
 * both ways, with defaults and conditions for writing left to them.
 */
#include "settings/zentrelsettings.h"

ZentrelSettings ReadSettings(const IniFile &ini) {
    ZentrelSettings s;
    s.options = ReadOptionsSettings(ini);
    s.destinations = ReadDestinationSettings(ini);
    s.feed = ReadP2PQuakeSettings(ini);
    s.quakeInfo = ReadQuakeInfoSettings(ini);
    return s;
}

void WriteSettings(IniFile &ini, const ZentrelSettings &s) {
    WriteOptionsSettings(ini, s.options);
    WriteDestinationSettings(ini, s.destinations);
    WriteP2PQuakeSettings(ini, s.feed);
    WriteQuakeInfoSettings(ini, s.quakeInfo);
}
