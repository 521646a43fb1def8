// vorlane-sim for Windows: a stand-in for Vorlane. It creates the shared list
// as its writer (a named file mapping), keeps it while it runs, finds
// Zentrel's window by class name and caption and sends it Vorlane's messages.
// Windows drops the mapping when the last handle to it closes.
#include "link/stringlisttable.h"
#include "platform/win32/widetext.h"
#include "sharedlistwriter.h"
#include "simcommand.h"
#include "simulator.h"

#include <windows.h>

#include <shellapi.h>

#include <fstream>
#include <iostream>

namespace {

// What the command line asked for. Commands and a command file may both be given, and then the
// commands run first.
struct Options {
    bool help = false;
    bool test = false;
    bool post = false;
    std::wstring name;
    std::wstring commandFile;
    std::vector<SimCommand> commands;
};

std::string usage() {
    return "usage: vorlane-sim [options] [COMMAND [ARGS]]...\n"
           "\n"
           "Creates Vorlane's shared list as its writer and sends Vorlane's window messages\n"
           "to Zentrel's window (class TMainForm, caption ZentrelForVorlane). Commands come\n"
           "from the arguments, from --file, or else from standard input, one a line\n"
           "(\"#\" starts a comment line).\n"
           "\n"
           "options:\n"
           "  --test            use the test mapping name\n"
           "  --name NAME       use another mapping name\n"
           "  --post            post the messages instead of sending them (no waiting)\n"
           "  --file FILE       read commands from FILE (UTF-8; \"-\": standard input)\n"
           "  -h, --help        show this text\n"
           "\n"
           "commands:\n" +
           SimCommandSummary();
}

// Takes the command line from Windows as UTF-16 instead of using the narrow arguments of main(),
// so that records and names outside the ANSI code page arrive intact. The strings are copied
// before LocalFree() releases the one block that holds them all. If the split fails, argv is null
// and the result is empty.
std::vector<std::wstring> programArguments() {
    int count = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args;
    for (int i = 1; argv && i < count; ++i)
        args.emplace_back(argv[i]);
    LocalFree(argv);
    return args;
}

// Options are read up to the first argument that does not start with a dash, and the rest is
// parsed as commands. For "--test data hold" the loop stops at index 1 and leaves "data hold".
bool parseOptions(const std::vector<std::wstring> &args, Options &options, std::string &error) {
    std::size_t i = 0;
    // Advances the shared index onto the value, so the loop does not see it as an option. That is
    // how "--file -" gets through. The value is taken whatever it looks like: "--name --test" sets
    // the name to "--test".
    auto value = [&](std::wstring &target) {
        if (i + 1 >= args.size()) {
            error = Utf8FromWide(args[i]) + " needs a value";
            return false;
        }
        target = args[++i];
        return true;
    };
    for (; i < args.size() && !args[i].empty() && args[i][0] == L'-'; ++i) {
        const std::wstring &arg = args[i];
        if (arg == L"-h" || arg == L"--help")
            options.help = true;
        else if (arg == L"--test")
            options.test = true;
        else if (arg == L"--post")
            options.post = true;
        else if (arg == L"--name") {
            if (!value(options.name))
                return false;
        } else if (arg == L"--file") {
            if (!value(options.commandFile))
                return false;
        } else {
            error = "unknown option: " + Utf8FromWide(arg);
            return false;
        }
    }
    return ParseSimArguments(
        std::vector<std::wstring>(args.begin() + std::ptrdiff_t(i), args.end()), options.commands,
        error);
}

// Runs the commands of a file or of standard input, line by line as they come.
bool runLines(std::istream &in, Simulator &simulator) {
    std::string raw;
    // The stop request is tested before each read, so a command that is already running finishes
    // first.
    while (!StopRequested() && std::getline(in, raw)) {
        SimCommand command;
        std::string error;
        if (!ParseSimLine(WideFromUtf8(raw), command, error)) {
            // An empty error means a blank or comment line, which is skipped. A real mistake ends
            // the run, and the lines after it are not carried out.
            if (!error.empty()) {
                std::cerr << error << std::endl;
                return false;
            }
            continue;
        }
        if (!simulator.Run(command))
            return false;
    }
    return true;
}

// Runs the commands from the arguments, then those of the command file. Standard input is read
// when the file is "-", or when there are neither commands nor a file.
bool runAll(const Options &options, Simulator &simulator) {
    for (const SimCommand &command : options.commands) {
        // Being stopped is a normal end, so the program still exits with 0.
        if (StopRequested())
            return true;
        if (!simulator.Run(command))
            return false;
    }
    if (options.commandFile == L"-" || (options.commandFile.empty() && options.commands.empty()))
        return runLines(std::cin, simulator);
    if (options.commandFile.empty())
        return true;
    std::ifstream file(options.commandFile.c_str());
    if (!file) {
        std::cerr << "cannot read " << Utf8FromWide(options.commandFile) << std::endl;
        return false;
    }
    return runLines(file, simulator);
}

// An explicit name wins over --test when both are given.
std::wstring mappingName(const Options &options) {
    if (!options.name.empty())
        return options.name;
    return WideFromUtf8(options.test ? StringListTestName : StringListNormalName);
}

} // namespace

// Exits with 2 for a wrong command line, with 1 when the list cannot be created or a command
// fails, and with 0 otherwise.
int main() {
    Options options;
    std::string error;
    if (!parseOptions(programArguments(), options, error)) {
        std::cerr << "vorlane-sim: " << error << "\n\n" << usage();
        return 2;
    }
    // Answered before the mapping is created, so asking for help does not touch a list that is in
    // use.
    if (options.help) {
        std::cout << usage();
        return 0;
    }
    InstallStopHandler();

    const std::wstring name = mappingName(options);
    // This pointer owns the writer until main() returns, which keeps the mapping open while the
    // commands run.
    std::unique_ptr<SharedListWriter> list = SharedListWriter::Create(name, error);
    if (!list) {
        std::cerr << "vorlane-sim: cannot create the shared list: " << error << std::endl;
        return 1;
    }
    std::cout << "vorlane-sim: writing " << Utf8FromWide(name)
              << ", messages to the window TMainForm/ZentrelForVorlane" << std::endl;

    Simulator simulator(*list, options.post, std::cout, std::cerr);
    return runAll(options, simulator) ? 0 : 1;
}
