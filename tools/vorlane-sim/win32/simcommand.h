#pragma once

#include <string>
#include <vector>

// One command of the Windows simulator, already checked for its arguments.
// The same command names and forms as the simulator on Linux.
struct SimCommand {
    std::wstring name;
    std::vector<std::wstring> args;
};

// Commands given as program arguments, each followed by its own arguments
// ("add" and "record" take exactly one: quote the record).
bool ParseSimArguments(const std::vector<std::wstring> &args, std::vector<SimCommand> &commands,
                       std::string &error);

// A line of a command file or of standard input: "add" and "record" take the
// rest of the line as the record, blanks included; empty lines and lines
// starting with "#" give no command (false with an empty error).
bool ParseSimLine(const std::wstring &line, SimCommand &command, std::string &error);

// A decimal or 0x-hexadecimal number, possibly negative.
bool ParseSimNumber(const std::wstring &text, long long &value);

// The text for --help.
std::string SimCommandSummary();
