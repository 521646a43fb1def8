// The instance mutex in one process; tests/win32/test_linkprocesses.cpp
// tries it between processes.
#include "platform/win32/instancemutex.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

using Outcome = Win32InstanceMutex::Outcome;

// The second parameter of Acquire stands for a start without argument: true is refused while the
// mutex exists, false joins those already holding it.
TEST(Win32InstanceMutex, AStartWithoutArgumentIsRefusedWhileAnyInstanceHoldsTheMutex) {
    const std::wstring name = L"zentrel-test-mutex-" + std::to_wstring(GetCurrentProcessId());
    std::string error;
    Win32InstanceMutex first, refused, withArgument;
    EXPECT_EQ(first.Acquire(name, true, error), Outcome::Held) << error;
    EXPECT_EQ(refused.Acquire(name, true, error), Outcome::OtherInstanceRunning);
    EXPECT_FALSE(refused.IsHeld());
    EXPECT_EQ(withArgument.Acquire(name, false, error), Outcome::Held);

    // The refused object kept no hold of its own, or the last Acquire below could not succeed.
    first.Release();
    EXPECT_EQ(refused.Acquire(name, true, error), Outcome::OtherInstanceRunning); // one still runs
    withArgument.Release();
    EXPECT_EQ(refused.Acquire(name, true, error), Outcome::Held); // the last one has ended
}

TEST(Win32InstanceMutex, ANameTakenByAnotherKindOfObjectFails) {
    const std::wstring name = L"zentrel-test-taken-" + std::to_wstring(GetCurrentProcessId());
    // Named events and mutexes share one namespace in Windows, so this event blocks the name. Its
    // handle stays open until after Acquire, because the name goes with the last handle.
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    ASSERT_TRUE(event);
    Win32InstanceMutex mutex;
    std::string error;
    EXPECT_EQ(mutex.Acquire(name, true, error), Outcome::Failed);
    EXPECT_FALSE(error.empty());
    CloseHandle(event);
}

} // namespace
