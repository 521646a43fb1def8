#pragma once

#include <QString>
#include <optional>

// What an EEW report says that a reader of a later report cares about, read
// straight from the record line (fields in record order, missing ones empty).
struct EEWFacts {
    // Which run of reports an event id belongs to: a training or test event
    // may bear the id of a real one and is followed on its own.
    enum class Stream { Real, Training, Test };

    QString eventId;      // field 1
    QString reportNumber; // field 2
    bool final = false;   // field 3 is anything but "0", as 最終報 reads it
    QString originTime;   // field 6, a 14-digit local time stamp
    QString hypocentre;   // field 7, 震央地名
    QString magnitude;    // field 10
    QString maxIntensity; // field 13, 最大震度
    bool warning = false; // field 17 names at least one area: 警報, else 予報
    QString warningAreas; // field 17, 3 characters an area
    bool cancel = false;  // ToolType 3
    Stream stream = Stream::Real;
};

// The facts of an EEW record line; control characters are left out as the
// builder leaves them out.
EEWFacts ReadEEWFacts(const QString &line);

// Whether a later report tells a reader something the last posted one did
// not: another maximum intensity, warning state or hypocentre name, a
// magnitude 0.5 or more apart, or it is the final report or a cancel.
bool TellsSomethingNew(const EEWFacts &lastPosted, const EEWFacts &later);

// Whether a later report is one of those that matter most when few posts are
// left: a cancel, the final report, a warning issued or widened to an area
// it did not name, or a maximum intensity raised (an intensity that cannot
// be read counts as raised when it differs). An event's first report, which
// has no report before it, matters most as well.
bool MattersMost(const EEWFacts &lastPosted, const EEWFacts &later);

// The intensity code (IntensityScale) of a 震度 as a record writes it ("4",
// "5-", "6+", "5弱", "7"); none for "不明" and the like.
std::optional<int> EEWIntensityScale(const QString &text);
