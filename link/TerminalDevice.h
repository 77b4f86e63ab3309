// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// A device name looked at before anything is opened: opening a serial port
// raises DTR (which resets many robot boards), and opening somebody's
// terminal would take it over. The name is followed one part at a time, a
// symbolic link only where the kernel's rule for shared folders lets it be
// followed (in a folder everybody may write to, with the sticky bit, only a
// link of ours or of the folder's owner: anyone else may have planted it
// there). What it leads to is held by a path-only descriptor, which opens
// nothing, so the device later opened is the very one looked at.
class TerminalDevice {
public:
    enum class Verdict {
        Usable, // a serial port or a pseudo-terminal nobody uses as a terminal
        Missing,
        UntrustedLink, // a link in a shared folder, planted by another user
        NotTerminal, // a regular file, a folder, a FIFO, /dev/zero...
        Console, // the console, a virtual terminal, /dev/tty, /dev/ptmx
        ControllingTerminal, // some process's terminal (a shell's, an editor's)
        Failed, // the lookup itself failed (errorNumber())
    };

    // Looks at the name; nothing is opened.
    static TerminalDevice examine(const QString& path);

    TerminalDevice() = default;
    ~TerminalDevice();
    TerminalDevice(TerminalDevice&& other) noexcept;
    TerminalDevice& operator=(TerminalDevice&& other) noexcept;
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    Verdict verdict() const { return m_verdict; }
    int errorNumber() const { return m_error; }
    // The device's real name (/dev/ttyUSB0, /dev/pts/3), once found.
    const QString& canonicalPath() const { return m_canonicalPath; }
    dev_t deviceNumber() const { return m_rdev; }

    // Opens the device looked at (read and write, no controlling terminal,
    // no waiting); -1 with errno set when it cannot be opened, or when it is
    // not the same device any more.
    int open() const;

private:
    Verdict m_verdict = Verdict::Missing;
    int m_error = 0;
    int m_pathFd = -1;
    QString m_canonicalPath;
    dev_t m_rdev = 0;
};

// What the kernel's list of terminal drivers (/proc/tty/drivers) says the
// character device is: "serial", "pty:slave", "system:console"...; empty
// when it is no terminal at all.
QByteArray TerminalDriverType(dev_t device);

// Whether any process has this terminal as its controlling terminal
// (/proc/<pid>/stat, its tty_nr).
bool IsControllingTerminal(dev_t device);

// Whether a path is a pseudo-terminal's own name (/dev/pts/3), whose number
// the system hands to whichever terminal opens next: such a name is no
// lasting name of a robot's port. A symbolic link is not: somebody made it.
bool IsPseudoTerminalPath(const QString& path);

// What tells the terminal at a path from one that gets its number later:
// its device number and the moment its entry was made (or last given
// another owner or mode); empty when no device is there.
QByteArray TerminalIdentity(const QString& path);
// What tells a name from one made anew in its place (a link made again): its
// own entry, not followed, and the moment that was made; empty when missing.
QByteArray NameIdentity(const QString& path);
