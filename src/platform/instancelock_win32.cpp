// Builds only with Qt for Windows. The named mutex of a running instance; its
// handle is kept in the int field of the shared header (Windows defines only
// the low 32 bits of a kernel handle).
#include "platform/instancelock.h"

#include "platform/win32/filemapping.h"
#include "platform/win32/instancemutex.h"

#include <QFileInfo>

#include <windows.h>

// The mutex is named after the lock path's file name; its folder means
// nothing to an object of the session.
InstanceLock::Outcome InstanceLock::acquire(const QString &lockPath, bool onlyInstance,
                                            QString &error) {
    release();
    Win32InstanceMutex mutex;
    std::string reason;
    const auto outcome =
        mutex.Acquire(QFileInfo(lockPath).fileName().toStdWString(), onlyInstance, reason);
    switch (outcome) {
    case Win32InstanceMutex::Outcome::Held:
        m_fd = HandleToLong(mutex.ReleaseHandle());
        return Outcome::Held;
    case Win32InstanceMutex::Outcome::OtherInstanceRunning:
        return Outcome::OtherInstanceRunning;
    case Win32InstanceMutex::Outcome::Failed:
        break;
    }
    error = QString::fromStdString(reason);
    return Outcome::Failed;
}

void InstanceLock::release() {
    if (m_fd != -1)
        CloseWin32Handle(LongToHandle(m_fd));
    m_fd = -1;
}
