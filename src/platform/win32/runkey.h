#pragma once

#include <string>

// Starting a program when the user logs in: a value under the user's own
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run, whose data
// is the program's quoted path. Windows runs every value there at login.

// The key Windows reads, below HKEY_CURRENT_USER.
inline constexpr wchar_t UserRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The data of the value for a program: its path in quotes, so that a path
// with blanks stays one. Empty when the path cannot be one (a quote, a
// control character, or not a full path).
std::wstring RunCommandFor(const std::wstring &program);

// The data of value name under key (below HKEY_CURRENT_USER), or empty when
// there is none.
std::wstring ReadRunValue(const std::wstring &key, const std::wstring &name);
// Writes the value (creating the key when missing).
bool WriteRunValue(const std::wstring &key, const std::wstring &name, const std::wstring &program,
                   std::string &error);
// Removes the value; one that is already gone is no failure.
bool DeleteRunValue(const std::wstring &key, const std::wstring &name, std::string &error);
