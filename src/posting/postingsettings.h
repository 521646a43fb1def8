#pragma once

#include "compose/sendcondition.h"

#include <QString>
#include <QStringList>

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

// A snapshot of everything the engine reads from the options window.
struct PostingSettings {
    static constexpr int DefaultStaleAfterSeconds = 60;

    EEWPostSettings eew;
    KMMPostSettings kmm;
    QString mapsUrl;
    // A report not posted this long after its record arrived is dropped.
    int staleAfterSeconds = DefaultStaleAfterSeconds;
    // A later EEW report of an event already posted goes out only when it
    // tells something new.
    bool onlyChanges = false;
    // A later report of an event answers the event's previous post.
    bool thread = false;
};
