/*
 * Reads, writes and deletes a string value under a registry key of the current user. Writing turns
 * the path into a quoted command first and touches nothing when that fails; reading returns the
 * command with its quotes, not the bare path. Write and delete explain a failure through error,
 * while a failed read looks the same as a missing value.
 */
#include "platform/win32/runkey.h"

#include "platform/win32/widetext.h"

#include <windows.h>

namespace {

bool isFullPath(const std::wstring &path) {
    // "C:\a.exe" and "\\server\a.exe" pass; "C:a.exe" does not, because it depends on the drive's
    // current folder.
    const bool drive = path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' &&
                       (path[2] == L'\\' || path[2] == L'/');
    const bool share = path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\';
    return drive || share;
}

std::string failure(const std::wstring &key, const std::wstring &name, LSTATUS status) {
    return "HKEY_CURRENT_USER\\" + Utf8FromWide(key) + "\\" + Utf8FromWide(name) + ": " +
           SystemErrorText(DWORD(status));
}

} // namespace

std::wstring RunCommandFor(const std::wstring &program) {
    if (!isFullPath(program))
        return {};
    // Null characters fall under the first test too, so c_str() later gives the registry the whole
    // command.
    for (wchar_t c : program)
        if (c < L' ' || c == 0x7F || c == L'"')
            return {};
    return L"\"" + program + L"\"";
}

std::wstring ReadRunValue(const std::wstring &key, const std::wstring &name) {
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                     &bytes) != ERROR_SUCCESS)
        return {};
    // The first call reports a size in bytes, hence the division. Should the value outgrow this
    // buffer before the second call, that call fails and the result is empty.
    std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = DWORD(data.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr,
                     data.data(), &bytes) != ERROR_SUCCESS)
        return {};
    // The buffer is longer than the text; without this cut, trailing nulls would make the result
    // differ from an equal RunCommandFor() string.
    data.resize(wcsnlen(data.c_str(), data.size()));
    return data;
}

bool WriteRunValue(const std::wstring &key, const std::wstring &name, const std::wstring &program,
                   std::string &error) {
    const std::wstring command = RunCommandFor(program);
    if (command.empty()) {
        error = "the program's path cannot be started from the Run key: " + Utf8FromWide(program);
        return false;
    }
    // The size is in bytes and includes the final null: 20 characters give 42.
    const auto bytes = DWORD((command.size() + 1) * sizeof(wchar_t));
    const LSTATUS status = RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), REG_SZ,
                                           command.c_str(), bytes);
    if (status != ERROR_SUCCESS) {
        error = failure(key, name, status);
        return false;
    }
    return true;
}

bool DeleteRunValue(const std::wstring &key, const std::wstring &name, std::string &error) {
    const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str());
    if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND)
        return true;
    error = failure(key, name, status);
    return false;
}
