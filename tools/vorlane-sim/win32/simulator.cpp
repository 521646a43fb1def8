/*
 * Carries out one parsed command at a time against the shared list and the window that reads it,
 * and reports each outcome on m_out or m_err. Run picks the action by name: list changes go
 * through add and clear, while messages go through send, which words the report, and deliver,
 * which finds the window. Where a command does both, the list is changed before the message goes
 * out. One process-wide stop event, set from the console handler, cuts short the sleeps behind
 * wait, hold and find.
 */
#include "simulator.h"

#include "link/linkmessagenumbers.h"
#include "platform/win32/linknames.h"
#include "platform/win32/messagewindow.h"
#include "platform/win32/widetext.h"
#include "sharedlistwriter.h"

#include <windows.h>

namespace {

long long number(const std::wstring &text) {
    long long value = 0;
    ParseSimNumber(text, value); // checked when the command was parsed
    return value;
}

std::string messageName(unsigned message) {
    switch (message) {
    case WM_LINK_SHOW:
        return "WM_LINK_SHOW";
    case WM_LINK_DATA:
        return "WM_LINK_DATA";
    case WM_LINK_CLOSE:
        return "WM_LINK_CLOSE";
    case WM_LINK_AREA:
        return "WM_LINK_AREA";
    case WM_LINK_INIT:
        return "WM_LINK_INIT";
    case WM_LINK_POPUP:
        return "WM_LINK_POPUP";
    default:
        return "message " + std::to_string(message);
    }
}

// A manual-reset event that starts unset: nothing here resets it, so after the first stop each
// later wait on it returns at once. It is created by the first call.
HANDLE stopEvent() {
    static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

// The system calls this on a thread of its own, so it only sets the event and leaves the ending to
// the main flow. Returning TRUE keeps the default handler from ending the process on Ctrl+C or
// Ctrl+Break.
BOOL WINAPI onConsoleEvent(DWORD) {
    SetEvent(stopEvent());
    return TRUE;
}

} // namespace

void InstallStopHandler() {
    // Creates the event before the handler can run, so that the handler thread finds it ready.
    stopEvent();
    SetConsoleCtrlHandler(&onConsoleEvent, TRUE);
}

bool StopRequested() {
    return WaitForSingleObject(stopEvent(), 0) == WAIT_OBJECT_0;
}

bool SleepUnlessStopped(long long msecs) {
    // Negative times become 0, and anything from 4294967295 up becomes 4294967294: INFINITE itself
    // would never time out, and the cast would cut larger numbers to their low 32 bits.
    const DWORD timeout = msecs < 0 ? 0 : msecs >= INFINITE ? INFINITE - 1 : DWORD(msecs);
    return WaitForSingleObject(stopEvent(), timeout) != WAIT_OBJECT_0;
}

Simulator::Simulator(SharedListWriter &list, bool post, std::ostream &out, std::ostream &err)
    : m_list(list), m_post(post), m_out(out), m_err(err) {}

// Arguments are indexed without a size check, so the command must carry as many as its name needs,
// three for popup and send. Only add, record and find can return false; a name that matches
// nothing does nothing and returns true.
bool Simulator::Run(const SimCommand &command) {
    const std::wstring &name = command.name;
    const std::vector<std::wstring> &a = command.args;
    if (name == L"add")
        return add(a[0]);
    // A refused record ends here, so no WM_LINK_DATA announces an entry that was never written.
    if (name == L"record") {
        if (!add(a[0]))
            return false;
        send(WM_LINK_DATA, 0, 0);
    } else if (name == L"data") {
        send(WM_LINK_DATA, 0, 0);
    } else if (name == L"show") {
        send(WM_LINK_SHOW, 0, 0);
    } else if (name == L"close") {
        send(WM_LINK_CLOSE, 0, 0);
    } else if (name == L"init") {
        send(WM_LINK_INIT, 0, 0);
    } else if (name == L"area") {
        send(WM_LINK_AREA, std::uint64_t(number(a[0])), 0);
    } else if (name == L"popup") {
        // Packs the first argument into the low 16 bits and the second into the next 16: 3 and 2
        // give 3 + 2 * 65536 = 131075. The masks keep a negative or large number out of the other
        // half, so -1 becomes 65535.
        const std::uint64_t wParam =
            (std::uint64_t(number(a[0])) & 0xFFFF) | ((std::uint64_t(number(a[1])) & 0xFFFF) << 16);
        send(WM_LINK_POPUP, wParam, number(a[2]));
    } else if (name == L"send") {
        send(unsigned(number(a[0])), std::uint64_t(number(a[1])), number(a[2]));
    } else if (name == L"clear") {
        clear(false);
    } else if (name == L"clear-init") {
        clear(true);
    } else if (name == L"wait") {
        // The result is dropped: a wait cut short still counts as done, and StopRequested tells
        // the two apart.
        SleepUnlessStopped(number(a[0]));
    } else if (name == L"find") {
        return find(number(a[0]));
    } else if (name == L"hold") {
        m_out << "holding the mapping until Ctrl+C or Ctrl+Break" << std::endl;
        SleepUnlessStopped(INFINITE);
    }
    return true;
}

bool Simulator::add(const std::wstring &line) {
    // Taken before the append, the count is also the zero-based index of the new entry: with 3
    // entries present, the next is reported as #3.
    const int before = m_list.Count();
    const StringListAppend outcome = m_list.Add(Utf16FromWide(line));
    if (outcome != StringListAppend::Appended) {
        m_err << "add refused (the list holds " << before << " of " << StringListCapacity
              << " entries, or the line does not fit): " << Utf8FromWide(line) << std::endl;
        return false;
    }
    m_out << "added #" << before << ": " << Utf8FromWide(line) << std::endl;
    return true;
}

void Simulator::send(unsigned message, std::uint64_t wParam, std::int64_t lParam) {
    std::string error;
    if (deliver(message, wParam, lParam, error))
        m_out << (m_post ? "posted " : "sent ") << messageName(message) << " " << wParam << " "
              << lParam << std::endl;
    else
        m_err << "lost " << messageName(message) << ": " << error << std::endl;
}

bool Simulator::deliver(unsigned message, std::uint64_t wParam, std::int64_t lParam,
                        std::string &error) {
    void *window = FindWin32Window(LinkWindowClass, LinkWindowCaption);
    if (!window) {
        error = "no window of class TMainForm and caption ZentrelForVorlane";
        return false;
    }
    return m_post ? PostWin32Message(window, message, wParam, lParam, error)
                  : SendWin32Message(window, message, wParam, lParam, error);
}

// Looks every 5 ms: a start of Zentrel is timed by this.
bool Simulator::find(long long msecs) {
    // A negative time counts as 0. The window is looked for before the deadline is checked, so
    // even 0 gives one look.
    const ULONGLONG deadline = GetTickCount64() + ULONGLONG(msecs < 0 ? 0 : msecs);
    for (;;) {
        if (FindWin32Window(LinkWindowClass, LinkWindowCaption)) {
            m_out << "found the window" << std::endl;
            return true;
        }
        // Past the deadline the sleep is skipped; a stop during the sleep ends the search with the
        // same failure as a timeout.
        if (GetTickCount64() >= deadline || !SleepUnlessStopped(5)) {
            m_err << "no window of class TMainForm and caption ZentrelForVorlane within " << msecs
                  << " ms" << std::endl;
            return false;
        }
    }
}

void Simulator::clear(bool withInit) {
    m_list.Clear();
    m_out << "cleared the list" << std::endl;
    // Sent after the list is emptied, so a window that reads it on this message does not meet the
    // old entries.
    if (withInit)
        send(WM_LINK_INIT, 0, 0);
}
