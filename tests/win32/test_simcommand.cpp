// The command language of the Windows vorlane-sim, the same as on Linux.
#include "simcommand.h"

#include <gtest/gtest.h>

namespace {

// Each command takes as many of the following words as it needs, so these thirteen words become
// five commands: popup takes three, close none. That is also why a missing word is reported under
// the command's name.
TEST(Win32SimCommands, ArgumentsBecomeCheckedCommands) {
    std::vector<SimCommand> commands;
    std::string error;
    ASSERT_TRUE(ParseSimArguments({L"record", L"1,2 3", L"area", L"350", L"popup", L"9", L"10",
                                   L"5", L"send", L"0x43F", L"-1", L"0", L"close"},
                                  commands, error))
        << error;
    // Stops the test here on a wrong count, as the lines below index into the vector.
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[0].name, L"record");
    EXPECT_EQ(commands[0].args, std::vector<std::wstring>{L"1,2 3"});
    EXPECT_EQ(commands[2].args, (std::vector<std::wstring>{L"9", L"10", L"5"}));
    EXPECT_EQ(commands[4].name, L"close");

    const struct {
        std::vector<std::wstring> args;
        const char *error;
    } bad[] = {
        {{L"jump"}, "unknown command: jump"},
        {{L"area"}, "area: needs 1 argument(s)"},
        {{L"area", L"x"}, "area: not a number: x"},
        {{L"record"}, "record: needs a record line"},
        {{L"add", L""}, "add: needs a record line"},
        {{L"replay", L"file"}, "unknown command: replay"}, // not on Windows
        {{L"find"}, "find: needs 1 argument(s)"},
    };
    for (const auto &b : bad) {
        std::vector<SimCommand> ignored;
        EXPECT_FALSE(ParseSimArguments(b.args, ignored, error));
        EXPECT_EQ(error, b.error);
    }
}

TEST(Win32SimCommands, LinesKeepTheRecordWholeAndSkipCommentsAndBlanks) {
    SimCommand command;
    std::string error;
    // For record, the rest of the line is one argument. Blanks around it and the carriage return
    // go, but the two blanks inside the text stay.
    ASSERT_TRUE(ParseSimLine(L"  record 37,1, two  blanks \r", command, error)) << error;
    EXPECT_EQ(command.name, L"record");
    EXPECT_EQ(command.args, std::vector<std::wstring>{L"37,1, two  blanks"});
    // Number arguments are split at any run of blanks or tabs.
    ASSERT_TRUE(ParseSimLine(L"send 0x444  9\t5", command, error));
    EXPECT_EQ(command.args, (std::vector<std::wstring>{L"0x444", L"9", L"5"}));
    // False with an empty error means there is nothing to run; false with a text means the line is
    // wrong. Callers need both to tell a comment from a mistake.
    for (const wchar_t *line : {L"", L"   ", L"# a comment"}) {
        EXPECT_FALSE(ParseSimLine(line, command, error));
        EXPECT_EQ(error, "");
    }
    EXPECT_FALSE(ParseSimLine(L"wait soon", command, error));
    EXPECT_EQ(error, "wait: not a number: soon");
}

// Hexadecimal numbers may fill all 64 bits and are kept as the same bits in a signed value, so
// sixteen F digits give -1. The lowest value is written as a subtraction because
// 9223372036854775808 does not fit a long long literal.
TEST(Win32SimCommands, NumbersAreDecimalOrHexadecimalAndMayBeNegative) {
    const struct {
        const wchar_t *text;
        bool ok;
        long long value;
    } cases[] = {
        {L"350", true, 350},
        {L"-1", true, -1},
        {L"0x43F", true, 0x43F},
        {L"0XFFFFFFFFFFFFFFFF", true, -1},
        {L"-9223372036854775808", true, -9223372036854775807LL - 1},
        {L"18446744073709551616", false, 0}, // beyond 64 bits
        {L"0x", false, 0},
        {L"", false, 0},
        {L"-", false, 0},
        {L"12a", false, 0},
        {L"0x1g", false, 0},
    };
    for (const auto &c : cases) {
        long long value = 0;
        EXPECT_EQ(ParseSimNumber(c.text, value), c.ok) << c.text;
        // After a refusal the value is not looked at, so the zeros in the table are only fillers.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

} // namespace
