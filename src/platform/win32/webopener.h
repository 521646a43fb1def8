#pragma once

#include <string>
#include <string_view>

// An http or https address with a host, and nothing in it that could break
// out of the browser's command line: no blank, quote or control character.
// Anything else (a file, a program, another scheme) is refused, since the
// shell would open it with whatever it is associated with.
bool IsWebAddress(std::wstring_view url);

// Opens a web address in the user's default browser (ShellExecuteW "open").
// False when it is not a web address or the shell refuses it.
bool OpenWin32WebAddress(const std::wstring &url);
