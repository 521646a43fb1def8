#pragma once

#include <QString>

// Where a dispatched line goes: the EEW path (kinds 0 to 4), the KMM path
// (kind 5) and the third kind 7, which is accepted and dropped.
class DispatchTarget {
public:
    virtual ~DispatchTarget() = default;
    virtual void PostTweet(const QString &line) = 0;
    virtual void PostKMMTweet(const QString &line) = 0;
    virtual void handleKind7(const QString &line) { Q_UNUSED(line); }
};

// Hands one line to its path by its first character. Throws ZentrelError with
// the conversion message when that character is not a digit.
void DispatchLine(const QString &line, DispatchTarget &target);
