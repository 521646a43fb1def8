#include "platform/win32/messagewindow.h"

#include "platform/win32/widetext.h"

#include <windows.h>

#include <map>
#include <mutex>

// The window procedure, a friend so that it may reach the handler.
struct Win32MessageWindowProc {
    static LRESULT CALLBACK Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

namespace {

constexpr UINT LastPrivateMessage = 0x7FFF; // WM_APP - 1: the range of WM_USER

// Which object serves which window. Kept here rather than in the window's
// user data, which other processes can overwrite.
class WindowRegistry {
public:
    void Add(HWND hwnd, Win32MessageWindow *window) {
        const std::lock_guard lock(m_mutex);
        m_windows[hwnd] = window;
    }
    void Remove(HWND hwnd) {
        const std::lock_guard lock(m_mutex);
        m_windows.erase(hwnd);
    }
    Win32MessageWindow *Find(HWND hwnd) {
        const std::lock_guard lock(m_mutex);
        const auto it = m_windows.find(hwnd);
        return it == m_windows.end() ? nullptr : it->second;
    }

private:
    std::mutex m_mutex;
    std::map<HWND, Win32MessageWindow *> m_windows;
};

WindowRegistry &registry() {
    static WindowRegistry windows;
    return windows;
}

// The class is registered once per process and stays registered; every
// window of it goes through the same procedure.
bool registerClass(const std::wstring &className, std::string &error) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (GetClassInfoExW(instance, className.c_str(), &existing))
        return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Win32MessageWindowProc::Handle;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className.c_str();
    if (!RegisterClassExW(&windowClass)) {
        error = "window class " + Utf8FromWide(className) + ": " + SystemErrorText(GetLastError());
        return false;
    }
    return true;
}

} // namespace

LRESULT CALLBACK Win32MessageWindowProc::Handle(HWND hwnd, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto *create = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        registry().Add(hwnd, static_cast<Win32MessageWindow *>(create->lpCreateParams));
    }
    if (message == WM_NCDESTROY)
        registry().Remove(hwnd);
    Win32MessageWindow *window = registry().Find(hwnd);
    if (window && message >= WM_USER && message <= LastPrivateMessage) {
        try {
            window->m_handler(message, std::uint64_t(wParam), std::int64_t(lParam));
        } catch (...) {
            // Nothing may pass through the system's window procedure; the
            // handlers report their own failures.
        }
        return 0;
    }
    // Only the owner ends the window: a WM_CLOSE from outside would cut the link.
    if (message == WM_CLOSE)
        return 0;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

std::unique_ptr<Win32MessageWindow> Win32MessageWindow::Create(const std::wstring &className,
                                                               const std::wstring &caption,
                                                               Handler handler,
                                                               std::string &error) {
    if (!registerClass(className, error))
        return nullptr;
    std::unique_ptr<Win32MessageWindow> window(new Win32MessageWindow(std::move(handler)));
    // WS_POPUP without WS_VISIBLE: top level, never shown, no taskbar button.
    HWND hwnd = CreateWindowExW(0, className.c_str(), caption.c_str(), WS_POPUP, 0, 0, 0, 0,
                                nullptr, nullptr, GetModuleHandleW(nullptr), window.get());
    if (!hwnd) {
        error = "window " + Utf8FromWide(caption) + ": " + SystemErrorText(GetLastError());
        return nullptr;
    }
    window->m_window = hwnd;
    return window;
}

Win32MessageWindow::~Win32MessageWindow() {
    if (!m_window)
        return;
    const HWND hwnd = static_cast<HWND>(m_window);
    registry().Remove(hwnd); // no message reaches a handler being destroyed
    DestroyWindow(hwnd);
}

void *FindWin32Window(const std::wstring &className, const std::wstring &caption) {
    return FindWindowW(className.c_str(), caption.c_str());
}

namespace {

bool checkWindow(void *window, std::string &error) {
    if (window && IsWindow(static_cast<HWND>(window)))
        return true;
    error = "no such window";
    return false;
}

} // namespace

bool SendWin32Message(void *window, unsigned message, std::uint64_t wParam, std::int64_t lParam,
                      std::string &error) {
    if (!checkWindow(window, error))
        return false;
    SendMessageW(static_cast<HWND>(window), message, WPARAM(wParam), LPARAM(lParam));
    return true;
}

bool PostWin32Message(void *window, unsigned message, std::uint64_t wParam, std::int64_t lParam,
                      std::string &error) {
    if (!checkWindow(window, error))
        return false;
    if (!PostMessageW(static_cast<HWND>(window), message, WPARAM(wParam), LPARAM(lParam))) {
        error = SystemErrorText(GetLastError());
        return false;
    }
    return true;
}

int RunWin32MessageLoop() {
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}

void QuitWin32MessageLoop(int exitCode) {
    PostQuitMessage(exitCode);
}
