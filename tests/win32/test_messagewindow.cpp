// The hidden window Vorlane sends its messages to, in one process.
#include "link/linkmessagenumbers.h"
#include "platform/win32/linknames.h"
#include "platform/win32/messagewindow.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

namespace {

// The fields have the same types as the handler's parameters, so no bits are lost in storing them.
// The defaulted comparison lets whole vectors be compared, which checks order and number too.
struct Received {
    unsigned message;
    std::uint64_t wParam;
    std::int64_t lParam;

    friend bool operator==(const Received &, const Received &) = default;
};

// GoogleTest finds this by the argument's namespace and uses it to print failed comparisons. The
// stream is set back to decimal after the message number, or the parameters would come out in
// hexadecimal.
void PrintTo(const Received &r, std::ostream *os) {
    *os << "{0x" << std::hex << r.message << std::dec << ", " << r.wParam << ", " << r.lParam
        << "}";
}

// Gives each test a fresh window whose handler notes down what it is handed; the tests compare
// that list with what they sent.
class LinkWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window = Win32MessageWindow::Create(
            LinkWindowClass, LinkWindowCaption,
            [this](unsigned m, std::uint64_t w, std::int64_t l) {
                received.push_back({m, w, l});
            },
            error);
        ASSERT_TRUE(window) << error;
    }
    // Handles what is in this thread's queue, as the program's event loop does.
    static void pumpMessages() {
        // A null window takes the messages of all windows of this thread. PeekMessageW returns at
        // once on an empty queue, so the loop ends instead of waiting as GetMessageW would.
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }

    std::unique_ptr<Win32MessageWindow> window;
    std::vector<Received> received;
};

// Only the sign bit is set. Sent along with a first parameter of all ones, it would show up any
// cut to 32 bits.
constexpr std::int64_t Lowest = std::numeric_limits<std::int64_t>::min();

// Each number of Vorlane's, with parameters that show every bit arrives.
const std::vector<Received> LinkMessages = {
    {WM_LINK_SHOW, 0, 0},
    {WM_LINK_DATA, 0, 0},
    {WM_LINK_AREA, 999, 0},
    {WM_LINK_AREA, 0xFFFFFFFF, 0}, // -1 as a 32-bit code; the handler decides
    {WM_LINK_INIT, 0, 0},
    {WM_LINK_POPUP, 9 | (10 << 16), 5},
    {0x442, 1, -1}, // no handler in Zentrel: still handed over, ignored there
    {WM_LINK_DATA, ~0ULL, Lowest},
    {WM_LINK_CLOSE, 0, 0},
};

TEST_F(LinkWindow, EveryMessageSentReachesTheHandlerWithItsParameters) {
    std::string error;
    // Sender and window share a thread, so each message is handled before the call returns and no
    // message loop is needed.
    for (const Received &m : LinkMessages)
        ASSERT_TRUE(SendWin32Message(window->Handle(), m.message, m.wParam, m.lParam, error))
            << error;
    EXPECT_EQ(received, LinkMessages);
}

TEST_F(LinkWindow, PostedMessagesArriveInOrderThroughTheMessageLoop) {
    std::string error;
    for (const Received &m : LinkMessages)
        ASSERT_TRUE(PostWin32Message(window->Handle(), m.message, m.wParam, m.lParam, error));
    // Posting only puts messages into the queue of the window's thread, which is this one.
    EXPECT_TRUE(received.empty()); // nothing before the loop runs
    pumpMessages();
    EXPECT_EQ(received, LinkMessages);
}

TEST_F(LinkWindow, OnlyTheUserRangeReachesTheHandlerAndCloseFromOutsideIsIgnored) {
    const HWND hwnd = static_cast<HWND>(window->Handle());
    // WM_USER - 1 (0x3FF) and WM_APP (0x8000) lie just outside the user range 0x400 to 0x7FFF.
    // WM_CLOSE would destroy the window if it got the default handling.
    for (UINT message : {UINT(WM_NULL), UINT(WM_USER - 1), UINT(WM_APP), UINT(WM_CLOSE)})
        SendMessageW(hwnd, message, 1, 2);
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(SendMessageW(hwnd, UINT(WM_LINK_DATA), 0, 0), 0); // the answer is always 0
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(LinkWindow, IsAHiddenTopLevelWindowFoundByClassAndCaption) {
    const HWND hwnd = static_cast<HWND>(window->Handle());
    EXPECT_EQ(FindWin32Window(LinkWindowClass, LinkWindowCaption), hwnd);
    EXPECT_EQ(FindWin32Window(L"TMainForm", L"ZentrelForVorlane"), hwnd);
    EXPECT_EQ(FindWin32Window(LinkWindowClass, L"Zentrel"), nullptr);
    EXPECT_EQ(FindWin32Window(L"TOptionsForm", LinkWindowCaption), nullptr);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    // For a top-level window GA_PARENT gives the desktop window.
    EXPECT_EQ(GetAncestor(hwnd, GA_PARENT), GetDesktopWindow());
}

TEST_F(LinkWindow, AFailingHandlerDoesNotEndTheProgram) {
    std::string error;
    // A class name of its own keeps this window apart from the one SetUp created, which still
    // exists.
    auto throwing = Win32MessageWindow::Create(
        L"TMainFormThrowing", LinkWindowCaption,
        [](unsigned, std::uint64_t, std::int64_t) { throw std::runtime_error("handler failed"); },
        error);
    ASSERT_TRUE(throwing) << error;
    // The exception has to be caught before it leaves the window procedure; the sender sees an
    // ordinary success.
    EXPECT_TRUE(SendWin32Message(throwing->Handle(), WM_LINK_DATA, 0, 0, error));
    EXPECT_TRUE(IsWindow(static_cast<HWND>(throwing->Handle())));
}

TEST_F(LinkWindow, AMessageToAGoneWindowIsLostWithAReason) {
    // The handle is kept because the object that could give it is destroyed on the next line.
    void *gone = window->Handle();
    window.reset();
    EXPECT_EQ(FindWin32Window(LinkWindowClass, LinkWindowCaption), nullptr);
    std::string error;
    EXPECT_FALSE(SendWin32Message(gone, WM_LINK_DATA, 0, 0, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(PostWin32Message(gone, WM_LINK_DATA, 0, 0, error));
}

} // namespace
