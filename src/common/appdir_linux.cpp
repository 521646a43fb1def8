/*
 * Resolves the link /proc/self/exe and cuts the last path segment: "/opt/z/app" gives "/opt/z".
 */
#include "common/appdir.h"

#include <QFileInfo>

QString ExecutableDirFromSystem() {
    return QFileInfo(QStringLiteral("/proc/self/exe"))
        .symLinkTarget()
        .section(QLatin1Char('/'), 0, -2);
}
