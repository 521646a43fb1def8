#pragma once

#include "common/clock.h"

#include <QString>

// What a builder reads besides the record: the clock, the user's area code
// (0..999), the map URL pattern with its "LatLon" place holder, and the
// folder whose UpImages holds the pictures (without a trailing "/").
struct ComposeContext {
    const Clock &clock;
    int areaCode;
    QString mapsUrl;
    QString appDir;
};
