#pragma once

#include <QString>

// The single-instance mark: a lock file in the runtime folder, held with a
// shared flock by every running instance for as long as it runs. The lock
// goes when the process ends, however it ends.
class InstanceLock {
public:
    // "3F8B82CD-8068-44BA-AF5E-7C98EC504203"
    static QString fileName();

    enum class Outcome {
        Held,                 // this process now marks a running instance
        OtherInstanceRunning, // only when onlyInstance was asked; nothing is held
        Failed, // the lock file could not be opened or locked, or is not an owner-only file of ours
    };

    InstanceLock() = default;
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;
    ~InstanceLock();

    // onlyInstance: refuse when another instance holds the lock (a start
    // without argument); otherwise join the running ones.
    Outcome acquire(const QString &lockPath, bool onlyInstance, QString &error);
    void release();

private:
    int m_fd = -1;
};
