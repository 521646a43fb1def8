#pragma once

#include "compose/intensityscale.h"
#include "compose/sendcondition.h"

#include <QString>
#include <QStringList>
#include <optional>

// The EEW page and the condition page as the EEW path reads them.
struct EEWPostSettings {
    bool enabled = true;       // CheckBox5
    bool conditionsOn = false; // CheckBox6
    SendConditions conditions; // the conditions in force
    QStringList entries;       // ListBox2
};

// The KMM page as the KMM path reads it.
struct KMMPostSettings {
    bool enabled = false; // CheckBox1
    bool logOnly = false; // CheckBox4
    QStringList entries;  // ListBox4
};

// The 地震情報 page as the path of the feed's earthquake information reads it.
struct QuakeInfoPostSettings {
    bool enabled = true;
    // The least maximum intensity posted, as a code (30: 震度3); none lets
    // every information through (the output example).
    std::optional<int> minScale = IntensityScale::Three;
    QStringList entries;
};

// A snapshot of everything the engine reads from the options window.
struct PostingSettings {
    static constexpr int DefaultStaleAfterSeconds = 60;

    EEWPostSettings eew;
    KMMPostSettings kmm;
    QuakeInfoPostSettings quakeInfo;
    QString mapsUrl;
    // A report not posted this long after its record arrived is dropped.
    int staleAfterSeconds = DefaultStaleAfterSeconds;
    // A later EEW report of an event already posted goes out only when it
    // tells something new.
    bool onlyChanges = false;
    // A later report of an event answers the event's previous post; an
    // earthquake information answers the post of the earthquake it is about.
    bool thread = false;
};
