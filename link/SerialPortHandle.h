// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/PortLock.h"
#include "link/TerminalDevice.h"

#include <QString>

#include <memory>
#include <sys/types.h>
#include <termios.h>

// One open serial device with its lock: the robot's line settings applied,
// whatever was pending discarded, the kernel's exclusive flag set. Only a
// terminal that is a serial port or a pseudo-terminal, and nobody's
// controlling terminal, is opened (see TerminalDevice). Opening
// may wait on a slow driver (a Bluetooth link connecting), so it may run on
// any thread; the handle then moves to the thread that uses it.
// Closing drops what has not gone out, puts the terminal's own settings back, clears the exclusive flag, closes the
// device and only then removes the lock, so another program never finds the
// lock gone while we still hold the device.
class SerialPortHandle {
public:
    // The flow-control characters the line is set up with.
    static constexpr char Xon = 17;
    static constexpr char Xoff = 19;

    // What an attempt to open found, for telling the user why a port stays closed.
    struct Outcome {
        enum Kind {
            Opened,
            Missing,
            NoPermission,
            Held, // another program's lock
            Exclusive, // no lock, only the kernel's exclusive flag on the terminal
            NotSerial, // not a terminal at all
            Console,
            ControllingTerminal, // some process's terminal
            UntrustedLink, // a link another user planted in a shared folder
            Failed
        };
        Kind kind = Missing;
        QString devicePath; // as configured for the port
        pid_t holder = 0; // Held: the process named in the port's lock, if any
        int error = 0; // Failed: the system's error number
    };

    SerialPortHandle() = default;
    ~SerialPortHandle();
    SerialPortHandle(SerialPortHandle&& other) noexcept;
    SerialPortHandle& operator=(SerialPortHandle&& other) noexcept;
    SerialPortHandle(const SerialPortHandle&) = delete;
    SerialPortHandle& operator=(const SerialPortHandle&) = delete;

    // What a look at the name alone (TerminalDevice) makes of it: Opened
    // for a terminal that may be opened, else why it never is.
    static Outcome::Kind refusalOf(TerminalDevice::Verdict verdict);

    // The device must exist; the lock goes on its real name, so that every
    // name of one device (a symbolic link in /dev/serial) shares one lock.
    static SerialPortHandle open(const QString& devicePath);

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const Outcome& outcome() const { return m_outcome; }
    // The device's real name (symbolic links followed), once open.
    const QString& canonicalPath() const { return m_canonicalPath; }

    void close();

private:
    bool applySettings();

    int m_fd = -1;
    std::unique_ptr<PortLock> m_lock;
    Outcome m_outcome;
    QString m_canonicalPath;
    termios m_originalSettings {};
    bool m_hasOriginalSettings = false;
};

// Whether the system uses this device as its console (ttyS0 here): such a
// port is never opened, not even to look at it.
bool IsConsolePort(const QString& canonicalDevicePath);
