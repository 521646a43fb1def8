#pragma once

#include "compose/intensityscale.h"

#include <QString>
#include <QStringList>

class IniFile;

// The section [QuakeInfo] of "Zentrel.ini": the 地震情報 page.
struct QuakeInfoSettings {
    bool enabled = true; // Enabled
    // MinIntensity: the least maximum intensity posted, as a code (30),
    // stored as its name ("震度3").
    int minScale = IntensityScale::Three;
    // Body: the template, stored as the other templates are. Unlike theirs,
    // it need not hold 報番号, which an information has not.
    QStringList entries;

    friend bool operator==(const QuakeInfoSettings &, const QuakeInfoSettings &) = default;
};

// The least intensities the page offers and the file may name: 震度1 to 震度7.
const QList<int> &QuakeInfoMinScales();

// Every key with its default when absent; a least intensity that is none of
// QuakeInfoMinScales() is the default too.
QuakeInfoSettings ReadQuakeInfoSettings(const IniFile &ini);

// The section is written only when a key differs from its default or the
// file has the section already, so a file that never used it stays as it was.
void WriteQuakeInfoSettings(IniFile &ini, const QuakeInfoSettings &settings);
