#pragma once

#include <QString>

// The parts of writing a file safely that differ by platform.

// The line end of text files people open themselves (the INI file): LF here,
// CR LF on Windows.
const char *TextFileLineEnd();

// Forces the bytes written to an open file (its C runtime descriptor) to disk
// and leaves the file readable and writable by its owner only; on Windows the
// file keeps the permissions of its folder.
bool SyncFileOwnerOnly(int fd);

// Puts the file from in the place of to in one step, replacing to.
bool MoveFileIntoPlace(const QString &from, const QString &to);
