/*
 * Loads and stores the feed's switch and host, taking the defaults from P2PQuakeSettings itself so
 * that reader and writer go by the same values.
 */
#include "settings/p2pquakesettings.h"

#include "platform/inifile.h"

namespace {

const QString Feed = QStringLiteral("Feed");
const QString Enabled = QStringLiteral("P2PQuake");
const QString Host = QStringLiteral("P2PQuakeHost");

} // namespace

P2PQuakeSettings ReadP2PQuakeSettings(const IniFile &ini) {
    P2PQuakeSettings s;
    s.enabled = ini.readBool(Feed, Enabled, s.enabled);
    s.host = ini.readString(Feed, Host, s.host);
    return s;
}

void WriteP2PQuakeSettings(IniFile &ini, const P2PQuakeSettings &s) {
    // One stored key is enough for both to be written.
    const bool inUse =
        s != P2PQuakeSettings{} || ini.hasKey(Feed, Enabled) || ini.hasKey(Feed, Host);
    if (!inUse)
        return;
    ini.writeBool(Feed, Enabled, s.enabled);
    ini.writeString(Feed, Host, s.host);
}
