// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <sys/types.h>

// The conventional UUCP lock file ("LCK..ttyUSB0" holding the owner's process
// id as ten right-aligned digits and a newline), so that two programs never
// share a port. A lock left by a process that no longer runs is removed.
//
// The lock directory is writable by every local user, so nothing found there
// is trusted: the lock is written under a fresh private name and linked in,
// never through a name someone else could have planted; an existing lock is
// read without following links or waiting (a FIFO, a device or a link there
// counts as a port held by someone else), and only a lock naming a process
// that no longer runs is stale. Anything else, garbage included, is left alone.
class PortLock {
public:
    explicit PortLock(QString directory = DefaultDirectory());
    ~PortLock();
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;

    // False when someone else holds the device. Where no lock can be made at
    // all (no lock directory, or no right to write there) the kernel's
    // exclusive flag is the only guard and this succeeds without a file.
    bool acquire(const QString& devicePath);
    // Removes the lock, but only while it is still the file we made and still
    // names us: a lock someone replaced stays.
    void release();

    // Where the lock for this device lives.
    QString lockFilePath(const QString& devicePath) const;

    // After acquire() failed: the process named in the lock that holds the
    // device, or 0 when the lock names none (garbage, a FIFO, a link).
    pid_t holder() const { return m_holder; }

    static QString DefaultDirectory();

private:
    enum class Attempt { Taken, Held, Impossible };
    Attempt tryCreate(const QString& lockPath);
    enum class Existing { Held, Stale, Gone };
    static Existing inspect(const QString& lockPath, dev_t& device, ino_t& inode, pid_t& owner);

    QString m_directory;
    QString m_heldPath;
    // The file we linked in, told apart from any file put there later.
    dev_t m_heldDevice = 0;
    ino_t m_heldInode = 0;
    pid_t m_holder = 0;
};
