#pragma once

#include <QString>

// What the feed of P2P地震情報 is told by the settings.
struct FeedSettings {
    static constexpr int DefaultStaleAfterSeconds = 60;

    bool enabled = false;
    // Host name with an optional port, as the destinations' hosts are given.
    QString host = QStringLiteral("api.p2pquake.net");
    // Extra trusted certificates (ZENTREL_CA_FILE); empty for the system's alone.
    QString caFile;
    // A report received longer ago than this is not passed on ([Posting] StaleAfter).
    int staleAfterSeconds = DefaultStaleAfterSeconds;

    friend bool operator==(const FeedSettings &, const FeedSettings &) = default;
};
