#pragma once

#include <string>
#include <string_view>

// Text between the plain C++ side (UTF-8, UTF-16) and the wide Win32 calls.

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);
// wchar_t is a UTF-16 code unit on Windows, so these only change the type.
std::wstring WideFromUtf16(std::u16string_view text);
std::u16string Utf16FromWide(std::wstring_view text);

// The system's text for an error code (GetLastError), with its number.
std::string SystemErrorText(unsigned long code);
