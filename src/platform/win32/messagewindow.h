#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The window Vorlane finds by class name and caption and sends its numbered
// messages to. It is a hidden top-level window: message-only windows would be
// invisible to FindWindowW. Its messages arrive through the message loop of
// the thread that created it, so the handler runs on that (the UI) thread.
class Win32MessageWindow {
public:
    // Called for every message from WM_USER up to 0x7FFF; the window answers 0.
    using Handler =
        std::function<void(unsigned message, std::uint64_t wParam, std::int64_t lParam)>;

    // Null with the reason when the class cannot be registered or the window
    // not be created.
    static std::unique_ptr<Win32MessageWindow> Create(const std::wstring &className,
                                                      const std::wstring &caption, Handler handler,
                                                      std::string &error);

    Win32MessageWindow(const Win32MessageWindow &) = delete;
    Win32MessageWindow &operator=(const Win32MessageWindow &) = delete;
    ~Win32MessageWindow(); // destroys the window

    void *Handle() const { return m_window; }

private:
    explicit Win32MessageWindow(Handler handler) : m_handler(std::move(handler)) {}
    friend struct Win32MessageWindowProc;

    Handler m_handler;
    void *m_window = nullptr;
};

// Vorlane's side: the top-level window of that class and caption, of any
// process on this desktop; null when there is none.
void *FindWin32Window(const std::wstring &className, const std::wstring &caption);

// Sends a message and waits until the window's handler has run. False with
// the reason when the window is gone.
bool SendWin32Message(void *window, unsigned message, std::uint64_t wParam, std::int64_t lParam,
                      std::string &error);
// Posts a message to the window's queue without waiting.
bool PostWin32Message(void *window, unsigned message, std::uint64_t wParam, std::int64_t lParam,
                      std::string &error);

// Runs the calling thread's message loop until WM_QUIT; returns its exit code.
int RunWin32MessageLoop();
// Ends that loop once the present message has been handled.
void QuitWin32MessageLoop(int exitCode);
