#pragma once

#include <QString>
#include <functional>
#include <memory>

class HttpConnections;

// Opens a URL in the user's browser; false when it could not be started.
using UrlOpener = std::function<bool(const QString &url)>;

// Which API posts and checks the account: Twitter 1.1, or X API v2 (what
// applications registered today are allowed to use).
enum class TwitterApi { V1_1, V2 };

// X posts a day kept for the reports that matter most ([Twitter] DailyReserve).
inline constexpr int DefaultDailyReserve = 3;

// Where and how the Twitter client connects. Production takes defaults() and
// sets the opener; tests point the hosts at the local stand-in.
struct TwitterConfig {
    static constexpr int DefaultTimeoutMs = 20000;

    QString apiHost;   // 1.1 and the PIN flow: "host" or "host:port"
    QString apiHostV2; // X API v2, likewise
    TwitterApi api = TwitterApi::V1_1;
    QString webHost; // host of the authorize page, likewise
    QString caFile;  // extra trusted certificates (PEM); empty for the system's alone
    int timeoutMs = DefaultTimeoutMs; // connect, no data while reading, the whole exchange
    // The largest picture Twitter takes; a larger one is refused unsent.
    qint64 maxPictureBytes = 5 * 1024 * 1024;
    UrlOpener urlOpener;
    // When no more than this many posts are left for the day, only the
    // reports that matter most go to X.
    int dailyReserve = DefaultDailyReserve;
    // The destination's kept connections (see WarmUpTwitterClient); none:
    // each request opens a connection of its own.
    std::shared_ptr<HttpConnections> connections;

    // Build settings, overridden by ZENTREL_API_HOST (both API hosts),
    // ZENTREL_WEB_HOST and ZENTREL_CA_FILE. No opener; 1.1.
    static TwitterConfig defaults();
};
