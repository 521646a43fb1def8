#pragma once

#include <string>

// The user's and the system's folders as Windows names them.
enum class Win32KnownFolder {
    RoamingAppData,   // %APPDATA%
    LocalAppData,     // %LOCALAPPDATA%
    ProgramFiles,     // C:\Program Files
    ProgramFilesX86,  // C:\Program Files (x86)
    UserProgramFiles, // %LOCALAPPDATA%\Programs, where per-user installs go
};

// The folder's path, without a trailing separator; empty when the system
// cannot say.
std::wstring Win32KnownFolderPath(Win32KnownFolder folder);
