#include "common/appdir.h"

#include <QCoreApplication>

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

} // namespace

QString AppDir() {
    if (!explicitDir().isEmpty())
        return explicitDir();
    const QString fromEnv = qEnvironmentVariable("ZENTREL_APPDIR");
    if (!fromEnv.isEmpty())
        return withoutTrailingSeparator(fromEnv);
    // Before the application object exists (a command line answered at once)
    // the system is asked; that answer is not kept.
    if (!QCoreApplication::instance())
        return withoutTrailingSeparator(ExecutableDirFromSystem());
    static const QString exeDir = withoutTrailingSeparator(QCoreApplication::applicationDirPath());
    return exeDir;
}

void SetAppDir(const QString &dir) {
    explicitDir() = withoutTrailingSeparator(dir);
}

QString AppFilePath(const QString &name) {
    return AppDir() + QLatin1Char('/') + name;
}
