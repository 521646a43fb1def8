#pragma once

#include <string>
#include <string_view>

// The folder part of a file path, without a trailing separator:
// "C:\Zentrel\Zentrel.exe" gives "C:\Zentrel", "C:\Zentrel.exe" gives "C:",
// so that the folder, "\" and a file name always make a path.
std::wstring FolderOfPath(std::wstring_view path);

// The folder that holds the running executable; empty when the system cannot say.
std::wstring Win32ExecutableFolder();
