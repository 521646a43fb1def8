/*
 * Checks an address's scheme, host and characters, and hands it to the shell only when all of them
 * pass.
 */
#include "platform/win32/webopener.h"

#include <windows.h>

#include <shellapi.h>

namespace {

bool startsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (towlower(text[i]) != prefix[i])
            return false;
    return true;
}

bool isSafeCharacter(wchar_t c) {
    return c > L' ' && c != 0x7F && c != L'"' && c != L'\\';
}

} // namespace

bool IsWebAddress(std::wstring_view url) {
    std::size_t hostStart = 0;
    if (startsWithNoCase(url, L"https://"))
        hostStart = 8;
    else if (startsWithNoCase(url, L"http://"))
        hostStart = 7;
    else
        return false;
    if (hostStart >= url.size() || url[hostStart] == L'/')
        return false; // no host
    for (wchar_t c : url)
        if (!isSafeCharacter(c))
            return false;
    return true;
}

bool OpenWin32WebAddress(const std::wstring &url) {
    if (!IsWebAddress(url))
        return false;
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32; // the documented success threshold
}
