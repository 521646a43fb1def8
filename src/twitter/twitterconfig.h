#pragma once

#include <QString>
#include <functional>

// Opens a URL in the user's browser; false when it could not be started.
using UrlOpener = std::function<bool(const QString &url)>;

// Where and how the Twitter client connects. Production takes defaults() and
// sets the opener; tests point the hosts at the local stand-in.
struct TwitterConfig {
    static constexpr int DefaultTimeoutMs = 20000;

    QString apiHost; // "host" or "host:port"
    QString webHost; // host of the authorize page, likewise
    QString caFile;  // extra trusted certificates (PEM); empty for the system's alone
    int timeoutMs = DefaultTimeoutMs; // connect, no data while reading, the whole exchange
    // The largest picture Twitter takes; a larger one is refused unsent.
    qint64 maxPictureBytes = 5 * 1024 * 1024;
    UrlOpener urlOpener;

    // Build settings, overridden by ZENTREL_API_HOST, ZENTREL_WEB_HOST and
    // ZENTREL_CA_FILE. No opener.
    static TwitterConfig defaults();
};
