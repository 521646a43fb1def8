#pragma once

#include <QString>

// The folder that holds the executable, without a trailing separator.
// ZENTREL_APPDIR replaces it (tests, installed copies in read-only folders);
// SetAppDir fixes it explicitly and wins over both.
QString AppDir();
void SetAppDir(const QString &dir);

// AppDir + "/" + name.
QString AppFilePath(const QString &name);

// The executable's folder as the system knows it (Linux: /proc/self/exe;
// Windows: the module's file name), before any application object exists.
QString ExecutableDirFromSystem();
