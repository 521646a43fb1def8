#pragma once

#include <QString>

// Whether a record says enough to be worth a tweet. A short line is still
// read with its missing trailing fields empty, so only the fields without
// which a report means nothing are asked for: an EEW report other than a
// cancel needs its report number (field 2) and origin time (field 6), a KMM
// detection its detection time (field 1) and report number (field 2).
// Each returns the empty text when the record says enough, otherwise one line
// naming the record's kind and what is missing. Nothing is logged here.
QString EEWRecordShortfall(const QString &record);
QString KMMRecordShortfall(const QString &record);
