/*
 * Looks up a folder path through the shell's known-folder IDs and strips trailing separators; a
 * failed lookup gives an empty string.
 */
#include "platform/win32/knownfolders.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace {

const KNOWNFOLDERID &idOf(Win32KnownFolder folder) {
    switch (folder) {
    case Win32KnownFolder::RoamingAppData:
        return FOLDERID_RoamingAppData;
    case Win32KnownFolder::LocalAppData:
        return FOLDERID_LocalAppData;
    case Win32KnownFolder::ProgramFiles:
        return FOLDERID_ProgramFiles;
    case Win32KnownFolder::ProgramFilesX86:
        return FOLDERID_ProgramFilesX86;
    case Win32KnownFolder::UserProgramFiles:
        break;
    }
    return FOLDERID_UserProgramFiles;
}

} // namespace

std::wstring Win32KnownFolderPath(Win32KnownFolder folder) {
    PWSTR path = nullptr;
    // The folder need not exist yet (a new user's %LOCALAPPDATA%\Programs).
    const HRESULT result = SHGetKnownFolderPath(idOf(folder), KF_FLAG_DONT_VERIFY, nullptr, &path);
    std::wstring text = SUCCEEDED(result) && path ? std::wstring(path) : std::wstring();
    // Needed on failure too; CoTaskMemFree ignores null.
    CoTaskMemFree(path);
    while (text.size() > 3 && (text.back() == L'\\' || text.back() == L'/'))
        text.pop_back();
    return text;
}
