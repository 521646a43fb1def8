#pragma once

#include <QIcon>

// The program's icon: a seismograph trace on a round badge, at every size the
// build drew from data/icons/zentrel.svg (the same files the desktop's icon
// theme gets from the package).
QIcon AppIcon();
