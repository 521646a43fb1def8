#pragma once

#include <QString>

class IniFile;

// The section [Feed] of "Zentrel.ini": whether the feed of P2P地震情報 runs,
// and the server it connects to.
struct P2PQuakeSettings {
    bool enabled = false; // P2PQuake
    // P2PQuakeHost: a host name with an optional port, as the destinations'
    // hosts are given; the feed refuses anything else when it starts.
    QString host = QStringLiteral("api.p2pquake.net");

    friend bool operator==(const P2PQuakeSettings &, const P2PQuakeSettings &) = default;
};

// Every key with its default when absent.
P2PQuakeSettings ReadP2PQuakeSettings(const IniFile &ini);

// The section is written only when a key differs from its default or the
// file has the section already, so a file that never used it stays as it was.
void WriteP2PQuakeSettings(IniFile &ini, const P2PQuakeSettings &settings);
