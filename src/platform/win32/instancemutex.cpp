#include "platform/win32/instancemutex.h"

#include "platform/win32/widetext.h"

#include <windows.h>

#include <utility>

Win32InstanceMutex::~Win32InstanceMutex() {
    Release();
}

Win32InstanceMutex::Outcome Win32InstanceMutex::Acquire(const std::wstring &name, bool onlyInstance,
                                                        std::string &error) {
    Release();
    // A running instance is seen by opening its mutex.
    if (HANDLE running = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str())) {
        if (onlyInstance) {
            CloseHandle(running);
            return Outcome::OtherInstanceRunning;
        }
        m_handle = running;
        return Outcome::Held;
    }
    // Created not owned: the mutex only marks a running instance.
    HANDLE created = CreateMutexW(nullptr, FALSE, name.c_str());
    if (!created) {
        error = Utf8FromWide(name) + ": " + SystemErrorText(GetLastError());
        return Outcome::Failed;
    }
    // Another instance may have created it between the two calls.
    if (onlyInstance && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(created);
        return Outcome::OtherInstanceRunning;
    }
    m_handle = created;
    return Outcome::Held;
}

void Win32InstanceMutex::Release() {
    if (m_handle)
        CloseHandle(m_handle);
    m_handle = nullptr;
}

void *Win32InstanceMutex::ReleaseHandle() {
    return std::exchange(m_handle, nullptr);
}
