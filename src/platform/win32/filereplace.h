#pragma once

#include <string>

// The last steps of writing a file safely: its bytes forced to disk, then the
// new file put in the place of the old one in one step.

// Forces what was written through a C runtime file descriptor to disk.
bool FlushWin32File(int fd, std::string &error);

// Puts the file from in the place of to, replacing to when it exists.
bool MoveWin32FileIntoPlace(const std::wstring &from, const std::wstring &to, std::string &error);
