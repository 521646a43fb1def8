#pragma once

#include <QByteArray>
#include <QString>

// Starting Zentrel with the user's session: a desktop entry in the XDG
// autostart folder (~/.config/autostart/zentrel.desktop), which the session
// runs at login; on Windows, a value of the user's Run key
// ("HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run\Zentrel"),
// which stands where the file's path does below.

// Where the entry goes; empty where the platform has no such place.
QString AutostartFilePath();

bool AutostartEnabled(const QString &file);
// Writes the entry (creating the folder, owner-only, when missing).
bool EnableAutostart(const QString &file, const QString &executable, QString &error);
// Removes the entry; an entry that is already gone is no failure.
bool DisableAutostart(const QString &file, QString &error);

// The desktop entry's text for the given executable: the usual keys, and the delay
// keys tray programs use so that the panel with its tray is up first.
QByteArray AutostartEntry(const QString &executable);

// A path as one argument of a desktop entry's Exec key: quoted, with the
// characters the quotes do not protect escaped. Empty when the path cannot
// be written there at all (control characters).
QString DesktopExecArgument(const QString &path);
