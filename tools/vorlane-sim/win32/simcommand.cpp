/*
 * Turns wide-character text into commands whose arguments have been checked. ParseSimArguments()
 * cuts a list of program arguments into several commands, and ParseSimLine() reads one line. Both
 * use the table to decide how many arguments a name takes and then leave the verdict to check().
 * Names and arguments are kept as wide strings, while usage texts and errors are narrow, so
 * whatever goes into an error passes through Utf8FromWide() first.
 */
#include "simcommand.h"

#include "platform/win32/widetext.h"

#include <cwctype>

namespace {

struct Syntax {
    const wchar_t *name;
    int numbers; // count of numeric arguments, or -1 for a record line
    const char *usage;
};

// The number in each row steers both parsers as well as check(), and the usage text appears in the
// help as it stands here.
const Syntax Syntaxes[] = {
    {L"add", -1, "add RECORD            append a record line to the shared list"},
    {L"record", -1, "record RECORD         add, then send WM_LINK_DATA"},
    {L"data", 0, "data                  send WM_LINK_DATA"},
    {L"show", 0, "show                  send WM_LINK_SHOW"},
    {L"close", 0, "close                 send WM_LINK_CLOSE"},
    {L"init", 0, "init                  send WM_LINK_INIT"},
    {L"area", 1, "area CODE             send WM_LINK_AREA with the area code"},
    {L"popup", 3,
     "popup MAG SHINDO FLAGS\n"
     "                        send WM_LINK_POPUP: thresholds in half steps, flags 1\n"
     "                        warning only, 2 magnitude, 4 intensity"},
    {L"send", 3,
     "send NUMBER WPARAM LPARAM\n"
     "                        send any message number (decimal or 0x...)"},
    {L"clear", 0, "clear                 empty the shared list"},
    {L"clear-init", 0, "clear-init            empty the shared list, then send WM_LINK_INIT"},
    {L"wait", 1, "wait MS               pause for MS milliseconds"},
    {L"hold", 0, "hold                  keep the mapping until Ctrl+C or Ctrl+Break"},
    {L"find", 1,
     "find MS               wait at most MS milliseconds for Zentrel's window; fails\n"
     "                        when none appears (Windows only)"},
};

// The name is a std::wstring, so the comparison goes by characters and not by pointer. An unknown
// name gives null, which callers must test.
const Syntax *findSyntax(const std::wstring &name) {
    for (const Syntax &s : Syntaxes)
        if (name == s.name)
            return &s;
    return nullptr;
}

bool check(const SimCommand &command, std::string &error) {
    const Syntax *syntax = findSyntax(command.name);
    const std::string name = Utf8FromWide(command.name);
    if (!syntax) {
        error = "unknown command: " + name;
        return false;
    }
    // Has to be tested before the count is cast to size_t below, where -1 would turn into a huge
    // number.
    if (syntax->numbers < 0) {
        if (command.args.size() != 1 || command.args[0].empty()) {
            error = name + ": needs a record line";
            return false;
        }
        return true;
    }
    if (command.args.size() != std::size_t(syntax->numbers)) {
        error = name + ": needs " + std::to_string(syntax->numbers) + " argument(s)";
        return false;
    }
    for (const std::wstring &arg : command.args) {
        long long ignored = 0;
        if (!ParseSimNumber(arg, ignored)) {
            error = name + ": not a number: " + Utf8FromWide(arg);
            return false;
        }
    }
    return true;
}

// Narrows the range from begin up to but not including end. For text made of blanks alone the two
// meet and the result is empty.
std::wstring trimmed(const std::wstring &text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::iswspace(text[begin]))
        ++begin;
    while (end > begin && std::iswspace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Runs of blanks give no empty words: "1  2" becomes "1" and "2".
std::vector<std::wstring> words(const std::wstring &text) {
    std::vector<std::wstring> result;
    std::wstring word;
    for (wchar_t c : text) {
        if (std::iswspace(c)) {
            if (!word.empty())
                result.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no blank after it to push it, so that is done here.
    if (!word.empty())
        result.push_back(word);
    return result;
}

} // namespace

// Builds the number digit by digit without its sign and applies the sign at the end. An empty text
// or a lone "-" is refused, and value is left alone on failure.
bool ParseSimNumber(const std::wstring &text, long long &value) {
    const bool negative = !text.empty() && text[0] == L'-';
    std::wstring digits = negative ? text.substr(1) : text;
    int base = 10;
    // The prefix counts only when something follows it. A bare "0x" is read as decimal and fails
    // at the "x".
    if (digits.size() > 2 && digits[0] == L'0' && (digits[1] == L'x' || digits[1] == L'X')) {
        digits = digits.substr(2);
        base = 16;
    }
    if (digits.empty())
        return false;
    unsigned long long magnitude = 0;
    for (wchar_t c : digits) {
        const int digit = std::iswdigit(c)                       ? int(c - L'0')
                          : base == 16 && std::iswxdigit(c) != 0 ? int(std::towlower(c) - L'a' + 10)
                                                                 : -1;
        // Tests for overflow before multiplying, since the product would wrap unnoticed.
        // 18446744073709551615 passes: for the last digit 5 the limit is 1844674407370955161, just
        // what has been read so far. With a last digit of 6 the limit drops by one and the number
        // is refused.
        if (digit < 0 || magnitude > (~0ULL - unsigned(digit)) / unsigned(base))
            return false;
        magnitude = magnitude * unsigned(base) + unsigned(digit);
    }
    // Wraps like the 64-bit parameters it fills: 0xFFFFFFFFFFFFFFFF is -1.
    value = static_cast<long long>(negative ? 0 - magnitude : magnitude);
    return true;
}

// Each name takes as many of the following arguments as its row asks for, so "wait 500 data" gives
// two commands. On an error the commands already parsed stay in the vector, so the result must be
// tested before they are used.
bool ParseSimArguments(const std::vector<std::wstring> &args, std::vector<SimCommand> &commands,
                       std::string &error) {
    for (std::size_t i = 0; i < args.size();) {
        SimCommand command{args[i++], {}};
        const Syntax *syntax = findSyntax(command.name);
        if (!syntax) {
            error = "unknown command: " + Utf8FromWide(command.name);
            return false;
        }
        const int count = syntax->numbers < 0 ? 1 : syntax->numbers;
        for (int k = 0; k < count && i < args.size(); ++k)
            command.args.push_back(args[i++]);
        if (!check(command, error))
            return false;
        commands.push_back(command);
    }
    return true;
}

bool ParseSimLine(const std::wstring &line, SimCommand &command, std::string &error) {
    // Emptied first because runLines() takes an empty error together with false as a line to skip.
    error.clear();
    const std::wstring text = trimmed(line);
    if (text.empty() || text[0] == L'#')
        return false;
    std::size_t end = 0;
    while (end < text.size() && !std::iswspace(text[end]))
        ++end;
    command.name = text.substr(0, end);
    // Trimming touches the ends alone, so "record 1,a  b" keeps both blanks inside its record.
    const std::wstring rest = trimmed(text.substr(end));
    const Syntax *syntax = findSyntax(command.name);
    // An unknown name also goes to words(), and check() then reports it.
    if (syntax && syntax->numbers < 0)
        command.args = {rest};
    else
        command.args = words(rest);
    return check(command, error);
}

std::string SimCommandSummary() {
    std::string text;
    for (const Syntax &s : Syntaxes)
        text += std::string("  ") + s.usage + "\n";
    return text;
}
