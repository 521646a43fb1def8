#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs the Twitter API stand-in (tools/api-standin) on 127.0.0.1 for the
// lifetime of the object and reads back the requests it received. Each
// instance has its own tokens and request records, and its own certificates
// unless Options::certDir names a folder it shares with others.
class ApiStandin {
public:
    // The test credentials the stand-in accepts by default.
    static const QString ConsumerKey;
    static const QString ConsumerSecret;
    static const QString AccessToken;
    static const QString AccessTokenSecret;

    // The section "MainForm" of a settings file holding the token pair above
    // (the secret enciphered as Zentrel stores it), ending in a line break.
    static QString authorizedMainFormSection();

    struct Options {
        QStringList faults;                 // queued at start
        double stallSeconds = 60;           // how long a stall waits for the client to give up
        double dripSeconds = 5;             // between two bytes of a drip's answer
        double idleSeconds = 75;            // a kept connection idle this long is closed
        qint64 hugeBytes = qint64(1) << 30; // the length of the huge answer
        QString pin;                        // empty: a random PIN per request token
        bool onlyV2 = false;        // refuse 1.1 posts with code 453, as X does for new apps
        bool refuseReplies = false; // refuse every reply, as X does for some access levels
        // X's 24-hour post counts at start; a remaining count of -1 is the whole limit.
        int dailyUserLimit = 2400;
        int dailyUserRemaining = -1;
        int dailyAppLimit = 10000;
        int dailyAppRemaining = -1;
        // "twitter" (the default), "mastodon", "misskey" or "bluesky".
        QString service = QStringLiteral("twitter");
        // Settings of that service's stand-in, "name=value" (see tools/api-standin/services/).
        QStringList serviceOptions;
        // Where the certificates are made; stand-ins started one after the
        // other on one folder share its CA. Empty: a folder of their own.
        QString certDir;
    };

    ApiStandin();
    explicit ApiStandin(const Options &options);
    ~ApiStandin();
    ApiStandin(const ApiStandin &) = delete;
    ApiStandin &operator=(const ApiStandin &) = delete;

    QString host() const; // "127.0.0.1:<port>", for the API and the web host
    int port() const { return m_port; }
    QString caFile() const { return m_caFile; }
    QString recordFile() const;

    // Faults for the next connections or requests, in order: "status:503",
    // "stall", "stall-connect", "drop", "reset", "untrusted", "drip", "redirect", "huge".
    void queueFaults(const QStringList &faults);
    void clearFaults();
    QStringList pendingFaults();

    // Sets X's 24-hour counts: "user_limit", "user_remaining", "app_limit",
    // "app_remaining", "reset" (Unix seconds). The counts as they are now.
    QJsonObject setDaily(const QJsonObject &changes);

    // The TCP connections accepted so far ("connections"), their TLS
    // handshakes ("handshakes") and how many of those resumed a session
    // ("resumed").
    QJsonObject connectionCounts();
    // Resets every kept connection waiting for its next request (a TCP
    // reset, no TLS close); returns how many, once they are closed.
    int resetIdleConnections();

    // Every API request so far, oldest first, as the stand-in recorded it.
    QList<QJsonObject> requests() const;

    // Opens the authorize page as a browser would and returns the PIN it shows.
    QString pinFromAuthorizePage(const QString &url) const;
    // Opens a page of this stand-in as a browser would; its body, empty when
    // it could not be read.
    QString openPage(const QString &url) const;

private:
    void start(const Options &options);
    QByteArray control(const QByteArray &method, const QByteArray &body,
                       const QByteArray &path = "/faults");

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    int m_controlPort = 0;
    QString m_caFile;
};

// The value of a header in a request record ("headers": [[name, value], ...]).
QString RecordHeader(const QJsonObject &record, const QString &name);
