#pragma once

#include <QString>

// The conventional UUCP lock file ("LCK..ttyUSB0" holding the owner's process
// id as ten right-aligned digits and a newline), so that two programs never
// share a port. A lock left by a process that no longer runs is removed.
class PortLock {
public:
    explicit PortLock(QString directory = DefaultDirectory());
    ~PortLock();
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;

    // False when a running process holds the device. Where no lock can be
    // made at all (no lock directory, or no right to write there) the kernel's
    // exclusive flag is the only guard and this succeeds without a file.
    bool acquire(const QString& devicePath);
    void release();

    // Where the lock for this device lives.
    QString lockFilePath(const QString& devicePath) const;

    static QString DefaultDirectory();

private:
    enum class Attempt { Taken, Held, Impossible };
    Attempt tryCreate(const QString& lockPath) const;
    static bool isStale(const QString& lockPath);

    QString m_directory;
    QString m_heldPath;
};
