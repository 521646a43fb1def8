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

// Before the application object exists (a command line answered at once)
// only Linux can tell, through /proc; that answer is not kept.
QString executableDirWithoutApplication() {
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
    if (!QCoreApplication::instance())
        return withoutTrailingSeparator(executableDirWithoutApplication());
    static const QString exeDir = withoutTrailingSeparator(QCoreApplication::applicationDirPath());
    return exeDir;
}

void SetAppDir(const QString &dir) {
    explicitDir() = withoutTrailingSeparator(dir);
}

QString AppFilePath(const QString &name) {
    return AppDir() + QLatin1Char('/') + name;
}
