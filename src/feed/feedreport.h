#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// What one message of the feed is to Zentrel.
struct FeedReport {
    enum class Kind {
        Report,  // a record line to pass on
        Test,    // a test message: read, never posted
        Ignored, // a kind of information Zentrel does not post (tsunami, peers, ...)
    };

    Kind kind = Kind::Ignored;
    int code = 0;
    QString messageId;
    QDateTime received; // when the feed's server received it
    QString line;       // the record line (Report and Test)
    // The same report again, from the feed or repeated by it, shares a key.
    QStringList keys;
    QString label; // for log lines: "EEW 20220811005302 第1報"
};
