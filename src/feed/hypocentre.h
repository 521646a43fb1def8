#pragma once

#include "feed/feedjson.h"

#include <QString>
#include <optional>

// An earthquake's hypocentre as record fields; each empty where the feed
// says it has none (-200 for a position, -1 for a depth or a magnitude).
struct HypocentreFields {
    QString name;
    QString position;  // "44.9N 142.1E", as EEW records write it
    QString magnitude; // "5.5"
    QString depth;     // whole km, "0" for very shallow
};

// Reads the feed's "hypocenter" object; values out of range throw FeedMessageError.
HypocentreFields ReadHypocentre(const std::optional<JsonFields> &hypocenter);
