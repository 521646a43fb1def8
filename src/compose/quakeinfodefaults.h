#pragma once

#include <QString>

// The earthquake information its output example is built from.
QString QuakeInfoSampleRecord();

// The template a new settings file starts with for 地震情報, in the stored
// form of the other templates: the type of information, the origin time,
// the epicentre with magnitude and depth, the maximum intensity and its
// places, the tsunami comment, and the attribution the data's publisher asks
// of everyone who passes them on.
QString DefaultQuakeInfoTemplateStored();
