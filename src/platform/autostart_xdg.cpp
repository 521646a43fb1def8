/*
 * Builds the entry's path from the configuration folder that Qt reports.
 */
#include "platform/autostart.h"

#include <QStandardPaths>

QString AutostartFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/zentrel.desktop");
}
