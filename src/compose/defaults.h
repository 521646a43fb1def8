#pragma once

#include <QString>

// The reports the output examples are built from.
QString EEWSampleRecord();
QString KMMSampleRecord();

// The templates a new settings file starts with, in their stored form.
QString DefaultEEWTemplateStored();
QString DefaultKMMTemplateStored();

// "https://" + host + the map path whose "LatLon" the EEW builder fills in.
QString DefaultGoogleMapsURL(const QString &mapsHost);
// The same on the map host this build was configured with.
QString DefaultGoogleMapsURL();

// The current area code until the sibling program reports the user's area.
constexpr int DefaultAreaCode = 350;
