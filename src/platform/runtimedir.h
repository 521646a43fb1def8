#pragma once

#include <QString>

// The folder for the program's socket and instance lock:
// $XDG_RUNTIME_DIR/zentrel, or /tmp/zentrel-<uid> when that variable is unset.
QString RuntimeDirPath();

// Creates the folder (mode 0700) when missing and checks that it is a real
// folder of ours that nobody else can enter; a wider mode of our own folder is
// narrowed to 0700. Returns false with a reason when the folder cannot be trusted.
bool EnsurePrivateDir(const QString &path, QString &error);
