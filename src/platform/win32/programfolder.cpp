/*
 * Derives the running program's folder by asking Windows for the executable's path and cutting it
 * at the last separator.
 */
#include "platform/win32/programfolder.h"

#include <windows.h>

std::wstring FolderOfPath(std::wstring_view path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring_view::npos)
        return {};
    return std::wstring(path.substr(0, slash));
}

std::wstring Win32ExecutableFolder() {
    // Paths may be longer than MAX_PATH; grow until the whole one fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        // A length equal to the buffer's size means the path was cut off: 260 characters then grow
        // to 520.
        if (length < path.size()) {
            path.resize(length);
            return FolderOfPath(path);
        }
        if (path.size() >= 32768)
            return {};
        path.resize(path.size() * 2);
    }
}
