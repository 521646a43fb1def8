#pragma once

#include "feed/feedjson.h"
#include "feed/feedreport.h"

#include <QTimeZone>

// A warning of the feed (code 556, 緊急地震速報（警報）) as an EEW record line
// in Vorlane's layout: kind 0, or 3 for a cancel; the event id, the serial
// number; not marked final (the feed does not say which report is the last);
// issue, reception and origin times; epicentre name, position, magnitude and
// depth; the highest intensity forecast for any of the areas; one entry for
// each warned area. What is computed for the user's own place (the intensity
// forecast there, the seconds until the waves arrive, the calculation's
// result) and what the feed does not carry (epicentre code, accuracy,
// certainty, picture) stay empty: Zentrel forecasts nothing itself.
//
// The areas come by name, while the record has room only for area codes.
// Each warned area is therefore written as "---", a code no area has: the
// count of warned areas is right, and whether the user's own area is among
// them is not claimed.
//
// Fills report (whose id and reception time are set) with the line, its
// keys (event id and serial number) and label; a test message is
// FeedReport::Kind::Test. Throws FeedMessageError for what it cannot read.
void ReadEEWMessage(const JsonFields &message, FeedReport &report, const QTimeZone &local);

// What stands in the record for an area named only by name.
inline const QString UnnamedAreaCode = QStringLiteral("---");
