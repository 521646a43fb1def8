/*
 * Flushes a file and moves it over another; flushing the new file before the move keeps a crash
 * from leaving the target name on unwritten data.
 */
#include "platform/win32/filereplace.h"

#include "platform/win32/widetext.h"

#include <windows.h>

#include <io.h>

bool FlushWin32File(int fd, std::string &error) {
    // The handle still belongs to fd, so it is not closed here.
    const intptr_t handle = _get_osfhandle(fd);
    if (handle == -1) {
        error = "not an open file";
        return false;
    }
    if (!FlushFileBuffers(reinterpret_cast<HANDLE>(handle))) {
        error = SystemErrorText(GetLastError());
        return false;
    }
    return true;
}

bool MoveWin32FileIntoPlace(const std::wstring &from, const std::wstring &to, std::string &error) {
    if (!MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = Utf8FromWide(to) + ": " + SystemErrorText(GetLastError());
        return false;
    }
    return true;
}
