// Windows starts a program at login from the value of its name under the
// user's Run key. The "file" of the shared interface is the value's full
// name, "HKEY_CURRENT_USER\<key>\<value name>", which the log page shows.
#include "platform/autostart.h"

#include "platform/win32/runkey.h"

#include <QDir>

namespace {

const QString UserHive = QStringLiteral("HKEY_CURRENT_USER\\");

struct RunValue {
    std::wstring key, name;
};

RunValue runValueOf(const QString &location) {
    const QString path = location.startsWith(UserHive) ? location.mid(UserHive.size()) : location;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('\\'));
    return {path.left(slash).toStdWString(), path.mid(slash + 1).toStdWString()};
}

} // namespace

QString AutostartFilePath() {
    return UserHive + QString::fromWCharArray(UserRunKey) + QStringLiteral("\\Zentrel");
}

bool AutostartEnabled(const QString &file) {
    if (file.isEmpty())
        return false;
    const RunValue value = runValueOf(file);
    return !ReadRunValue(value.key, value.name).empty();
}

bool EnableAutostart(const QString &file, const QString &executable, QString &error) {
    const RunValue value = runValueOf(file);
    std::string reason;
    if (WriteRunValue(value.key, value.name, QDir::toNativeSeparators(executable).toStdWString(),
                      reason))
        return true;
    error = QString::fromStdString(reason);
    return false;
}

bool DisableAutostart(const QString &file, QString &error) {
    const RunValue value = runValueOf(file);
    std::string reason;
    if (DeleteRunValue(value.key, value.name, reason))
        return true;
    error = QString::fromStdString(reason);
    return false;
}
