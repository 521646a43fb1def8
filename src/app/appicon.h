#pragma once

#include <QIcon>

// The program's icon, drawn rather than shipped as a file: a seismograph trace
// on a round badge.
QIcon AppIcon();
