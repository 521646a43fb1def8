#pragma once

#include <QString>

// Where a record line came from: Vorlane's link, or the public feed.
enum class RecordSource { Vorlane, Feed };

// The source as log lines name it: "Vorlane", "P2P地震情報".
QString RecordSourceName(RecordSource source);

// Where a dispatched line goes: the EEW path (kinds 0 to 4), the KMM path
// (kind 5), the third kind 7, which is accepted and dropped, and the
// earthquake information of the feed (kind 8).
class DispatchTarget {
public:
    virtual ~DispatchTarget() = default;
    virtual void PostTweet(const QString &line) = 0;
    virtual void PostKMMTweet(const QString &line) = 0;
    virtual void PostQuakeInfo(const QString &line) = 0;
    virtual void handleKind7(const QString &line) { Q_UNUSED(line); }
};

// Hands one line to its path by its first character. Kind 8 has a path only
// for lines of the feed: Vorlane never sends it, and a line of Vorlane's
// that starts with "8" is dropped as it always was. Throws ZentrelError
// with the conversion message when that character is not a digit.
void DispatchLine(const QString &line, DispatchTarget &target,
                  RecordSource source = RecordSource::Vorlane);
