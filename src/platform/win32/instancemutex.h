#pragma once

#include <string>

// The single-instance mark: a named mutex held by every running instance
// until it ends, however it ends. Nothing waits on it; it only exists.
class Win32InstanceMutex {
public:
    enum class Outcome {
        Held,                 // this process now marks a running instance
        OtherInstanceRunning, // only when onlyInstance was asked; nothing is held
        Failed,               // the mutex could be neither opened nor created
    };

    Win32InstanceMutex() = default;
    Win32InstanceMutex(const Win32InstanceMutex &) = delete;
    Win32InstanceMutex &operator=(const Win32InstanceMutex &) = delete;
    ~Win32InstanceMutex();

    // onlyInstance: refuse when the mutex exists (a start without argument);
    // otherwise join the running instances.
    Outcome Acquire(const std::wstring &name, bool onlyInstance, std::string &error);
    void Release();
    bool IsHeld() const { return m_handle != nullptr; }
    // Gives the handle up: the caller keeps it for as long as it runs.
    void *ReleaseHandle();

private:
    void *m_handle = nullptr;
};
