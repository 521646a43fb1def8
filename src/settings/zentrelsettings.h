#pragma once

#include "settings/destinationsettings.h"
#include "settings/optionssettings.h"
#include "settings/p2pquakesettings.h"
#include "settings/quakeinfosettings.h"

class IniFile;

// All of "Zentrel.ini", one member for each group of sections, in the order
// the file shows them. A new section is one more member here and one more
// line in ReadSettings and WriteSettings.
struct ZentrelSettings {
    OptionsSettings options;          // [MainForm], [Contents], [Twitter], [Posting]
    DestinationSettings destinations; // [Mastodon], [Misskey], [Bluesky]
    P2PQuakeSettings feed;            // [Feed]
    QuakeInfoSettings quakeInfo;      // [QuakeInfo]

    friend bool operator==(const ZentrelSettings &, const ZentrelSettings &) = default;
};

// Every key with its default when absent (see ReadOptionsSettings,
// ReadDestinationSettings and the others for the rules of each).
ZentrelSettings ReadSettings(const IniFile &ini);

// Every section as its writer writes it; a later section that was never
// used stays out of the file.
void WriteSettings(IniFile &ini, const ZentrelSettings &settings);
