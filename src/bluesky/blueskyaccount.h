#pragma once

#include "http/serviceendpoint.h"

#include <QMetaType>
#include <QString>

// What a login to a Bluesky PDS gives: the tokens of the calls and the
// account they act for. Kept between runs, so that a post needs no login.
struct BlueskySession {
    QString accessJwt;
    QString refreshJwt;
    QString did;
    QString handle;

    bool operator==(const BlueskySession &) const = default;
};

// One Bluesky account as the options window keeps it.
struct BlueskyAccount {
    bool enabled = false;
    ServiceEndpoint endpoint{QStringLiteral("bsky.social"), {}, {}, {}};
    QString handle;
    QString appPassword;
    BlueskySession session;

    // A valid host, and a session or what it takes to log in.
    bool connected() const;
    // A session or what it takes to log in, whatever the host setting.
    bool hasCredentials() const;
};

Q_DECLARE_METATYPE(BlueskySession)
