// zentrel-link-peer: Zentrel's side of the Windows link in plain C++, for the
// tests that need a second process. It starts as Zentrel does: the instance
// mutex first (a start without argument ends at once, silently, when another
// instance runs), then the reader of the shared list and the window Vorlane
// finds by class name and caption. Every message it receives goes to its log
// file as one line; a data message also logs the new entries of the list,
// read from where the last pass stopped (the mapping is opened then if it was
// not there at the start); the close message ends it.
//
//   zentrel-link-peer LOGFILE MAPPINGNAME [ARGUMENT]
//
// Exit codes: 0 ended by the close message, 3 refused as a second instance,
// 2 bad usage, 1 another failure.
#include "link/linkmessagenumbers.h"
#include "platform/win32/instancemutex.h"
#include "platform/win32/linknames.h"
#include "platform/win32/messagewindow.h"
#include "platform/win32/widetext.h"
#include "sharedlistreader.h"

#include <windows.h>

#include <shellapi.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> programArguments() {
    int count = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args;
    for (int i = 1; argv && i < count; ++i)
        args.emplace_back(argv[i]);
    LocalFree(argv);
    return args;
}

class Peer {
public:
    Peer(const std::wstring &logFile, const std::wstring &mappingName)
        : m_log(logFile.c_str(), std::ios::app), m_list(mappingName) {}

    void Handle(unsigned message, std::uint64_t wParam, std::int64_t lParam) {
        log("message " + std::to_string(message) + " " + std::to_string(wParam) + " " +
            std::to_string(lParam));
        if (message == WM_LINK_DATA || message == WM_LINK_INIT) {
            if (m_list.OpenIfMissing())
                m_read = 0;
        }
        if (message == WM_LINK_DATA)
            popFromList();
        else if (message == WM_LINK_INIT)
            m_read = 0;
        else if (message == WM_LINK_CLOSE)
            QuitWin32MessageLoop(0);
    }

    void log(const std::string &line) { m_log << line << std::endl; }

private:
    void popFromList() {
        while (m_list.Count() > m_read) {
            const int index = m_read++;
            log("entry " + std::to_string(index) + " " +
                Utf8FromWide(WideFromUtf16(m_list.GetString(index))));
        }
    }

    std::ofstream m_log;
    SharedListReader m_list;
    int m_read = 0;
};

} // namespace

int main() {
    const std::vector<std::wstring> args = programArguments();
    if (args.size() < 2 || args.size() > 3)
        return 2;
    const bool onlyInstance = args.size() < 3 || args[2].empty();

    Win32InstanceMutex mutex;
    std::string error;
    const Win32InstanceMutex::Outcome outcome =
        mutex.Acquire(InstanceMutexName, onlyInstance, error);
    if (outcome == Win32InstanceMutex::Outcome::OtherInstanceRunning)
        return 3;
    if (outcome == Win32InstanceMutex::Outcome::Failed)
        return 1;

    Peer peer(args[0], args[1]);
    std::unique_ptr<Win32MessageWindow> window = Win32MessageWindow::Create(
        LinkWindowClass, LinkWindowCaption,
        [&peer](unsigned message, std::uint64_t wParam, std::int64_t lParam) {
            peer.Handle(message, wParam, lParam);
        },
        error);
    if (!window) {
        peer.log("failed " + error);
        return 1;
    }
    peer.log("ready " + std::to_string(GetCurrentProcessId()));
    return RunWin32MessageLoop();
}
