#pragma once

#include "common/datetime.h"
#include "compose/composecontext.h"
#include "compose/itemvalues.h"

#include <QString>

// Turns one EEW record line into its item values, appended to items in item
// table order (the 精度 item only when the record's accuracy index is valid).
// Every failure is logged under "TOptionsForm.MakeList"; the items appended
// before it stay.
void MakeList(const QString &record, ItemValues &items, const ComposeContext &context);

// What GetYuyoSec gives when it cannot tell; the wave items then read "-".
inline constexpr int YuyoSecUnknown = 10000;

// Whole seconds until a wave with the given travel time reaches the user's
// location: -1 once it has arrived, YuyoSecUnknown when it cannot tell.
int GetYuyoSec(double travelSecs, DateTime origin, const Clock &clock);

// Whether the area code is one of the 3-character codes packed in areas.
bool KeihoExists(const QString &areas, int areaCode);

// "37.30N 141.20E" as the map URL wants it: "37.30,141.20".
QString GetLatLon(const QString &position);
