/*
 * Builds the text of an XDG desktop entry and creates, detects or removes the file that holds it.
 * Enabling first checks that the path can be quoted, then makes the folder, then writes the entry
 * through a temporary file that takes the old one's place on commit. Nothing is remembered between
 * calls: whether autostart is on is told by the file's existence alone.
 */
#include "platform/autostart.h"

#include "common/userfolders.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString DesktopExecArgument(const QString &path) {
    QString quoted;
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return {};
        // Inside quotes, these four are escaped with a backslash ...
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        // ... and a percent sign is a field code unless doubled.
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // The key's value is a string, whose own escapes come first: every
    // backslash written above must reach the Exec parser as it is.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // For the path /a$b the loop gives /a\$b and the doubling /a\\$b; the string pass turns that
    // back into \$ and the Exec pass into $. An empty path still yields two quotes, so an empty
    // result means a refused path.
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray AutostartEntry(const QString &executable) {
    const QString exec = DesktopExecArgument(executable);
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Zentrel\n"
                                  "Comment=Posts Vorlane's earthquake reports\n"
                                  "Comment[ja]=Vorlaneの地震情報を投稿します\n");
    // The path goes in through an arg call of its own and the finished text is not formatted
    // again, so a %1 inside a path stays as it is.
    text += QStringLiteral("Exec=%1\n").arg(exec);
    // A plain string: only its backslashes are escaped.
    text += QStringLiteral("TryExec=%1\n")
                .arg(QString(executable).replace(QLatin1Char('\\'), QStringLiteral("\\\\")));
    text += QStringLiteral("Icon=zentrel\n"
                           "Terminal=false\n"
                           "X-GNOME-Autostart-enabled=true\n"
                           "X-GNOME-Autostart-Delay=10\n"
                           "X-KDE-autostart-after=panel\n"
                           "X-MATE-Autostart-Delay=10\n"
                           "X-LXQt-Need-Tray=true\n");
    return text.toUtf8();
}

bool AutostartEnabled(const QString &file) {
    return !file.isEmpty() && QFileInfo::exists(file);
}

bool EnableAutostart(const QString &file, const QString &executable, QString &error) {
    if (DesktopExecArgument(executable).isEmpty()) {
        error = QStringLiteral("the program's path cannot be written into %1: %2")
                    .arg(file, executable);
        return false;
    }
    if (!MakePrivatePath(QFileInfo(file).path(), error))
        return false;
    QSaveFile out(file);
    const QByteArray entry = AutostartEntry(executable);
    // A short write counts as a failure. The permissions are set before the commit, so the entry
    // is private from the moment it appears; leaving early discards the temporary file and keeps
    // the old entry.
    if (!out.open(QIODevice::WriteOnly) || out.write(entry) != entry.size() ||
        !out.setPermissions(QFile::ReadOwner | QFile::WriteOwner) || !out.commit()) {
        error = QStringLiteral("%1: %2").arg(file, out.errorString());
        return false;
    }
    return true;
}

bool DisableAutostart(const QString &file, QString &error) {
    QFile entry(file);
    if (!entry.exists() || entry.remove())
        return true;
    error = QStringLiteral("%1: %2").arg(file, entry.errorString());
    return false;
}
