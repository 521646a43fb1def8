/*
 * Turns the sections of three posting destinations into settings structs and back. One table for
 * each service ties key names to struct members, and three templates work from those tables:
 * readSection fills a struct, sectionInUse decides whether a section belongs in the file, and
 * writeSection asks it before writing. A new stored string thus needs a table row beside its
 * member; Enabled is handled apart because the rows hold QString members only.
 */
#include "settings/destinationsettings.h"

#include "common/cipher.h"
#include "platform/inifile.h"

#include <QList>

namespace {

// One key of a section and the field it fills.
template <typename Settings> struct Key {
    const char *name;
    QString Settings::*field;
    // Marks a value that passes through the cipher both ways; changing it for a key makes values
    // already in a file read wrongly.
    bool secret;
};

const QList<Key<MastodonSettings>> MastodonKeys = {
    {"Host", &MastodonSettings::host, false},
    {"ClientId", &MastodonSettings::clientId, false},
    {"ClientSecret", &MastodonSettings::clientSecret, true},
    {"AccessToken", &MastodonSettings::accessToken, true},
    {"Visibility", &MastodonSettings::visibility, false},
    {"Account", &MastodonSettings::accountName, false},
};

const QList<Key<MisskeySettings>> MisskeyKeys = {
    {"Host", &MisskeySettings::host, false},
    {"AccessToken", &MisskeySettings::accessToken, true},
    {"Visibility", &MisskeySettings::visibility, false},
    {"Account", &MisskeySettings::accountName, false},
};

const QList<Key<BlueskySettings>> BlueskyKeys = {
    {"Host", &BlueskySettings::host, false},
    {"Handle", &BlueskySettings::handle, false},
    {"AppPassword", &BlueskySettings::appPassword, true},
    {"AccessJwt", &BlueskySettings::accessJwt, true},
    {"RefreshJwt", &BlueskySettings::refreshJwt, true},
    {"Did", &BlueskySettings::did, false},
};

template <typename Settings>
Settings readSection(const IniFile &ini, const QString &section, const QList<Key<Settings>> &keys) {
    Settings s;
    s.enabled = ini.readBool(section, QStringLiteral("Enabled"), false);
    for (const Key<Settings> &key : keys) {
        // An absent key leaves the member's initialiser in place, so Bluesky without Host keeps
        // "bsky.social".
        if (!ini.hasKey(section, QLatin1String(key.name)))
            continue;
        const QString stored = ini.readString(section, QLatin1String(key.name), QString());
        // Empty text skips the cipher here and in writeSection, so an unset secret stays an empty
        // value in the file.
        s.*key.field = key.secret && !stored.isEmpty() ? DecryptText(stored) : stored;
    }
    return s;
}

template <typename Settings>
bool sectionInUse(const IniFile &ini, const QString &section, const QList<Key<Settings>> &keys,
                  const Settings &s) {
    const Settings defaults;
    // The hasKey half matters when a value goes back to its default: with Enabled stored as true
    // and now switched off, s.enabled equals the default, yet the section must be written or the
    // old value would return at the next read.
    if (s.enabled != defaults.enabled || ini.hasKey(section, QStringLiteral("Enabled")))
        return true;
    for (const Key<Settings> &key : keys) {
        if (s.*key.field != defaults.*key.field || ini.hasKey(section, QLatin1String(key.name)))
            return true;
    }
    return false;
}

template <typename Settings>
void writeSection(IniFile &ini, const QString &section, const QList<Key<Settings>> &keys,
                  const Settings &s) {
    if (!sectionInUse(ini, section, keys, s))
        return;
    // Past the check the whole section goes out, default values included.
    ini.writeBool(section, QStringLiteral("Enabled"), s.enabled);
    for (const Key<Settings> &key : keys) {
        const QString &value = s.*key.field;
        ini.writeString(section, QLatin1String(key.name),
                        key.secret && !value.isEmpty() ? EncryptText(value) : value);
    }
}

const QString Mastodon = QStringLiteral("Mastodon");
const QString Misskey = QStringLiteral("Misskey");
const QString Bluesky = QStringLiteral("Bluesky");

} // namespace

DestinationSettings ReadDestinationSettings(const IniFile &ini) {
    DestinationSettings s;
    s.mastodon = readSection(ini, Mastodon, MastodonKeys);
    s.misskey = readSection(ini, Misskey, MisskeyKeys);
    s.bluesky = readSection(ini, Bluesky, BlueskyKeys);
    return s;
}

void WriteDestinationSettings(IniFile &ini, const DestinationSettings &s) {
    writeSection(ini, Mastodon, MastodonKeys, s.mastodon);
    writeSection(ini, Misskey, MisskeyKeys, s.misskey);
    writeSection(ini, Bluesky, BlueskyKeys, s.bluesky);
}
