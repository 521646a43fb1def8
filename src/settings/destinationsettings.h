#pragma once

#include <QString>

class IniFile;

// The accounts of the destinations beside Twitter, as "Zentrel.ini" keeps
// them in the sections [Mastodon], [Misskey] and [Bluesky]. Secrets are
// plain here and enciphered in the file.
struct MastodonSettings {
    bool enabled = false;
    QString host;
    QString clientId;
    QString clientSecret;
    QString accessToken;
    QString visibility = QStringLiteral("public");
    QString accountName; // "@name", as the instance confirmed it
    friend bool operator==(const MastodonSettings &, const MastodonSettings &) = default;
};

struct MisskeySettings {
    bool enabled = false;
    QString host;
    QString accessToken;
    QString visibility = QStringLiteral("public");
    QString accountName;
    friend bool operator==(const MisskeySettings &, const MisskeySettings &) = default;
};

struct BlueskySettings {
    bool enabled = false;
    QString host = QStringLiteral("bsky.social");
    QString handle;
    QString appPassword;
    // The session the server gave at the last login or refresh.
    QString accessJwt;
    QString refreshJwt;
    QString did;
    friend bool operator==(const BlueskySettings &, const BlueskySettings &) = default;
};

struct DestinationSettings {
    MastodonSettings mastodon;
    MisskeySettings misskey;
    BlueskySettings bluesky;
    friend bool operator==(const DestinationSettings &, const DestinationSettings &) = default;
};

// Every key with its default when absent.
DestinationSettings ReadDestinationSettings(const IniFile &ini);

// A section is written only when one of its keys differs from its default
// or the file has the section already, so a file that never used it stays
// as it was.
void WriteDestinationSettings(IniFile &ini, const DestinationSettings &settings);
