/*
 * Runs a second process for a test and looks at what it leaves behind. Start quotes the arguments,
 * sends both output streams to one file and keeps the process handle, which Wait and the
 * destructor then use. The file can be read with ReadLines or ReadWholeFile while the child still
 * runs, and WaitUntil polls for something the child does in its own time. The process id from
 * Start lets WindowsOfProcess tell the child's windows from those of others.
 */
#include "childprocess.h"

#include "platform/win32/programfolder.h"
#include "platform/win32/widetext.h"

#include <windows.h>

#include <fstream>
#include <sstream>

namespace {

// One argument as CommandLineToArgvW and the C runtime read it back.
std::wstring quoted(const std::wstring &arg) {
    // The quotes are put on in every case, so an empty argument or one with spaces arrives as one
    // argument. Backslashes are counted first and written later, because their meaning depends on
    // the character after them.
    std::wstring result = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote each backslash is doubled and one more escapes the quote: a\"b becomes
        // a\\\"b. Before other characters they stay as they are.
        if (c == L'"')
            result.append(2 * backslashes + 1, L'\\');
        else
            result.append(backslashes, L'\\');
        backslashes = 0;
        result += c;
    }
    result.append(2 * backslashes, L'\\');
    return result + L"\"";
}

// The handle must be inheritable to reach the child. Append access keeps earlier contents and puts
// each write at the end.
HANDLE openOutput(const std::wstring &path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

ChildProcess::~ChildProcess() {
    if (!m_process)
        return;
    // A timeout of 0 only asks whether the child still runs. TerminateProcess returns before the
    // process is gone, hence the second wait, limited to five seconds.
    if (WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT) {
        TerminateProcess(m_process, 99);
        WaitForSingleObject(m_process, 5000);
    }
    CloseHandle(m_process);
}

bool ChildProcess::Start(const std::wstring &program, const std::vector<std::wstring> &args,
                         const std::wstring &outputFile, std::string &error) {
    std::wstring commandLine = quoted(program);
    for (const std::wstring &arg : args)
        commandLine += L" " + quoted(arg);
    const HANDLE output = openOutput(outputFile);
    if (output == INVALID_HANDLE_VALUE) {
        error = Utf8FromWide(outputFile) + ": " + SystemErrorText(GetLastError());
        return false;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer. Handle
    // inheritance has to be on for the output handle to work in the child.
    const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        0, nullptr, nullptr, &startup, &info);
    // The error code is saved first because CloseHandle may replace it. The child holds its own
    // copy of the output handle by then.
    const DWORD code = GetLastError();
    CloseHandle(output);
    if (!started) {
        error = Utf8FromWide(program) + ": " + SystemErrorText(code);
        return false;
    }
    CloseHandle(info.hThread);
    m_process = info.hProcess;
    m_id = info.dwProcessId;
    return true;
}

int ChildProcess::Wait(unsigned msecs) {
    if (!m_process || WaitForSingleObject(m_process, msecs) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(m_process, &code);
    return int(code);
}

std::wstring ProgramBeside(const std::wstring &fileName) {
    return Win32ExecutableFolder() + L"\\" + fileName;
}

std::wstring ScratchFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring base =
        std::wstring(temp) + L"zentrel-win32-" + std::to_wstring(GetCurrentProcessId()) + L"-";
    // Process ids come round again; a folder left by an earlier run is passed over.
    static int counter = 0;
    for (;;) {
        const std::wstring folder = base + std::to_wstring(++counter);
        if (CreateDirectoryW(folder.c_str(), nullptr))
            return folder;
        // Only a name already taken leads to the next number; after another failure the loop would
        // never end, so an empty path is returned.
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
}

std::string ReadWholeFile(const std::wstring &path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::vector<std::string> ReadLines(const std::wstring &path) {
    std::istringstream text(ReadWholeFile(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The condition is tested before the clock, so it is tried at least once, even with msecs of 0.
bool WaitUntil(const std::function<bool()> &condition, unsigned msecs) {
    const ULONGLONG end = GetTickCount64() + msecs;
    while (!condition()) {
        if (GetTickCount64() >= end)
            return false;
        Sleep(20);
    }
    return true;
}

namespace {

struct WindowSearch {
    std::wstring className;
    std::wstring caption;
    DWORD processId;
    std::vector<void *> found;
};

// Returning TRUE keeps the enumeration going, so every match is collected and not just the first.
BOOL CALLBACK collectWindow(HWND hwnd, LPARAM lParam) {
    auto *search = reinterpret_cast<WindowSearch *>(lParam);
    wchar_t name[256] = {};
    wchar_t caption[256] = {};
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    GetClassNameW(hwnd, name, 256);
    GetWindowTextW(hwnd, caption, 256);
    if (owner == search->processId && search->className == name && search->caption == caption)
        search->found.push_back(hwnd);
    return TRUE;
}

} // namespace

std::vector<void *> WindowsOfProcess(const std::wstring &className, const std::wstring &caption,
                                     unsigned long processId) {
    WindowSearch search{className, caption, processId, {}};
    EnumWindows(&collectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
