// What the tests under Wine ask the desktop about Zentrel's windows; plain
// Win32, one answer a line on standard output.
//   windowprobe main     the TMainForm/"ZentrelForVorlane" windows:
//                        "main pid=<n> visible=<0|1> toplevel=<0|1>" each
//   windowprobe tray     Qt's tray icon windows (one stands behind every icon
//                        Qt puts into the notification area): "tray pid=<n>"
//                        each; "shell" when the shell's notification area is
//                        there; and "shown" when Wine's own tray window (where
//                        the icons go when the X desktop has no tray) is visible
//   windowprobe memory   for the benchmarks, the memory of the process of each
//                        TMainForm/"ZentrelForVorlane" window: "memory pid=<n>
//                        private=<bytes> workingset=<bytes>" (private bytes as
//                        Windows counts them: PrivateUsage)
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

unsigned long processOf(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return pid;
}

BOOL CALLBACK printMainWindow(HWND window, LPARAM) {
    wchar_t name[64] = {}, caption[64] = {};
    GetClassNameW(window, name, 64);
    GetWindowTextW(window, caption, 64);
    if (std::wcscmp(name, L"TMainForm") == 0 && std::wcscmp(caption, L"ZentrelForVorlane") == 0)
        std::printf("main pid=%lu visible=%d toplevel=%d\n", processOf(window),
                    IsWindowVisible(window) ? 1 : 0,
                    GetAncestor(window, GA_PARENT) == GetDesktopWindow());
    return TRUE;
}

// Qt keeps a hidden window per tray icon, with this caption.
BOOL CALLBACK printTrayWindow(HWND window, LPARAM) {
    wchar_t name[64] = {}, caption[64] = {};
    GetClassNameW(window, name, 64);
    GetWindowTextW(window, caption, 64);
    if (std::wcscmp(caption, L"QTrayIconMessageWindow") == 0)
        std::printf("tray pid=%lu\n", processOf(window));
    if (std::wcscmp(name, L"Shell_TrayWnd") == 0)
        std::printf("shell\n");
    if (std::wcscmp(name, L"__winex11_standalone_tray") == 0 && IsWindowVisible(window))
        std::printf("shown\n");
    return TRUE;
}

BOOL CALLBACK printMemory(HWND window, LPARAM) {
    wchar_t name[64] = {}, caption[64] = {};
    GetClassNameW(window, name, 64);
    GetWindowTextW(window, caption, 64);
    if (std::wcscmp(name, L"TMainForm") != 0 || std::wcscmp(caption, L"ZentrelForVorlane") != 0)
        return TRUE;
    const unsigned long pid = processOf(window);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    if (process &&
        GetProcessMemoryInfo(process, reinterpret_cast<PPROCESS_MEMORY_COUNTERS>(&counters),
                             sizeof counters))
        std::printf("memory pid=%lu private=%llu workingset=%llu\n", pid,
                    static_cast<unsigned long long>(counters.PrivateUsage),
                    static_cast<unsigned long long>(counters.WorkingSetSize));
    if (process)
        CloseHandle(process);
    return TRUE;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "main") == 0) {
        EnumWindows(&printMainWindow, 0);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "tray") == 0) {
        EnumWindows(&printTrayWindow, 0);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "memory") == 0) {
        EnumWindows(&printMemory, 0);
        return 0;
    }
    std::fprintf(stderr, "usage: windowprobe main|tray|memory\n");
    return 2;
}
