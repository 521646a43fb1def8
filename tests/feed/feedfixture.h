#pragma once

#include "feed/p2pquakefeed.h"

#include "support/p2pstandin.h"
#include "support/tempappdir.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

// The feed against the P2P地震情報 stand-in, with short waits: the fixture of
// the feed's tests, whichever WebSocket the test program links.

inline constexpr int LongWaitMs = 15000;

// The feed's times are Japan time; these messages are received "now".
inline QString japanTime(qint64 secondsAgo = 0) {
    // The UTC clock is moved nine hours on, so the text is Japan time in whatever zone the machine
    // is. At 15:00:00 UTC, 60 seconds ago is 23:59:00 of the same day.
    return QDateTime::currentDateTimeUtc()
        .addSecs(9 * 3600 - secondsAgo)
        .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz"));
}

// The event id is the same in each warning, so the serial tells two reports apart. The origin time
// lies 20 seconds before the issue.
inline QJsonObject warning(const QString &id, int serial, qint64 secondsAgo = 0) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("code"), 556},
            {QStringLiteral("time"), japanTime(secondsAgo)},
            {QStringLiteral("cancelled"), false},
            {QStringLiteral("issue"),
             QJsonObject{{QStringLiteral("time"), japanTime(secondsAgo)},
                         {QStringLiteral("eventId"), QStringLiteral("20220811005302")},
                         {QStringLiteral("serial"), QString::number(serial)}}},
            {QStringLiteral("earthquake"),
             QJsonObject{{QStringLiteral("originTime"), japanTime(secondsAgo + 20)}}}};
}

inline QJsonObject information(const QString &id, qint64 secondsAgo = 0) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("code"), 551},
            {QStringLiteral("time"), japanTime(secondsAgo)},
            {QStringLiteral("issue"),
             QJsonObject{{QStringLiteral("time"), japanTime(secondsAgo)},
                         {QStringLiteral("type"), QStringLiteral("ScalePrompt")}}},
            {QStringLiteral("earthquake"),
             QJsonObject{{QStringLiteral("time"), japanTime(secondsAgo + 60)},
                         {QStringLiteral("maxScale"), 40}}}};
}

// The serial number of an EEW record line, or "" for another record.
inline QString serialOf(const QString &line) {
    // Fields count from 0: "0,20220811005302,7,1" gives "7".
    return line.startsWith(QLatin1String("0,")) ? line.section(QLatin1Char(','), 2, 2) : QString();
}

class Feed : public ::testing::Test {
protected:
    Feed() {
        FeedEnvironment env;
        env.random = [] { return 0.0; };
        env.timings.firstRetryMs = 200;
        env.timings.maxRetryMs = 800;
        env.timings.quietMs = 700;
        env.timings.pongWaitMs = 700;
        env.timings.connectTimeoutMs = 1500;
        env.timings.historyTimeoutMs = 1500;
        // 262144 bytes, the number the test of a too large frame looks for in the log.
        env.maxMessageBytes = 256 * 1024;
        feed = std::make_unique<P2PQuakeFeed>(env);
        QObject::connect(feed.get(), &P2PQuakeFeed::recordLine,
                         [this](const QString &line) { lines << line; });
        // Both lists grow together, so statusTimes[i] is the feed's own time of statuses[i].
        QObject::connect(feed.get(), &P2PQuakeFeed::statusChanged,
                         [this](const FeedStatus &status) {
                             statuses << status;
                             statusTimes << feed->nowMs();
                         });
    }

    FeedSettings settings() const {
        FeedSettings s;
        s.enabled = true;
        s.host = standin.host();
        s.caFile = standin.caFile();
        return s;
    }

    // qWaitFor runs the event loop while it waits; the feed's signals and timers would not arrive
    // during a plain sleep.
    static bool waitFor(const std::function<bool()> &done, int ms = LongWaitMs) {
        return QTest::qWaitFor(done, ms);
    }

    bool connected() { return feed->status().phase == FeedStatus::Phase::Connected; }

    // Starts the feed and waits until the stand-in has it as a client.
    void connect() {
        feed->apply(settings());
        ASSERT_TRUE(waitFor([&] { return connected() && standin.connections() == 1; }));
    }

    int accepted() { return standin.state().value(QStringLiteral("accepted")).toInt(); }

    QStringList infoLines(const QString &part) const { return dir.infoLogLines().filter(part); }
    QStringList errorLines(const QString &part) const { return dir.errorLogLines().filter(part); }

    // Destroyed from the bottom up: the feed goes before its server and before the directory with
    // its logs.
    TempAppDir dir;
    P2PStandin standin;
    std::unique_ptr<P2PQuakeFeed> feed;
    QStringList lines;
    QList<FeedStatus> statuses;
    QList<qint64> statusTimes;
};
