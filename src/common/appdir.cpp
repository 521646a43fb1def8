#include "common/appdir.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString &explicitDir() {
    static QString dir;
    return dir;
}

QString withoutTrailingSeparator(QString dir) {
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

QString executableDir() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe"))
        .symLinkTarget()
        .section(QLatin1Char('/'), 0, -2);
}

} // namespace

QString AppDir() {
    if (!explicitDir().isEmpty())
        return explicitDir();
    const QString fromEnv = qEnvironmentVariable("ZENTREL_APPDIR");
    if (!fromEnv.isEmpty())
        return withoutTrailingSeparator(fromEnv);
    static const QString exeDir = withoutTrailingSeparator(executableDir());
    return exeDir;
}

void SetAppDir(const QString &dir) {
    explicitDir() = withoutTrailingSeparator(dir);
}

QString AppFilePath(const QString &name) {
    return AppDir() + QLatin1Char('/') + name;
}
