// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <mutex>

struct termios;

// The robot's end of a pseudo-terminal. The program opens the other end,
// devicePath(), as its serial port; the simulator sees when it does and when
// it lets go, sends the greeting and request bytes, and reads the replies.
//
// The simulator keeps the device end open itself, raw and without echo, and
// counts the program's opens and closes of it (inotify): a program killed
// outright leaves the terminal's exclusive flag set, which nobody but the
// superuser could open past; once the program's side has gone the simulator
// clears the flag and puts its own line settings back, so that the next
// program gets the robot.
class RobotSimulator {
public:
    using Duration = std::chrono::milliseconds;

    // Opens a new pseudo-terminal; throws std::runtime_error when none is left.
    RobotSimulator();
    ~RobotSimulator();
    RobotSimulator(const RobotSimulator&) = delete;
    RobotSimulator& operator=(const RobotSimulator&) = delete;

    const QString& devicePath() const { return m_devicePath; }

    // The device end's line settings as the program left them; false when
    // they cannot be read.
    bool deviceSettings(termios& settings) const;

    // True while some program has the device open. Looking is also when a
    // program's side that went away is cleaned up after (see above).
    bool programAttached() const;
    // How many times a program went away leaving the exclusive flag set.
    int exclusiveFlagsCleared() const;
    // How many times the device end was opened since the simulator began,
    // the briefest look included; -1 where the opens cannot be seen.
    int opensSeen() const;
    // Waits until a program has opened the device and set it raw (a serial
    // program's first step); false when the time ran out.
    bool waitForProgram(Duration timeout) const;
    // Waits until no program has the device open any more.
    bool waitForHangUp(Duration timeout) const;

    // Waits for the program, gives it a moment to finish opening (it discards
    // whatever is pending on open), then sends the greeting, "A" for a robot.
    bool announce(Duration timeout, char greeting = 'A');

    void send(const QByteArray& bytes);
    // Whatever has arrived, waiting up to timeout for the first byte.
    QByteArray readAvailable(Duration timeout);
    // Everything that arrives within the window.
    QByteArray receive(Duration window);
    // One reply: waits up to timeout for its first byte, then reads until
    // the line has been quiet for the gap.
    QByteArray receiveReply(Duration timeout, Duration quietGap = Duration(20));

    // The robot goes away: its end of the line closes, the program sees a hang-up.
    void hangUp();

private:
    void releaseLine() const;

    int m_master = -1;
    int m_device = -1; // our own descriptor of the device end, or -1 without inotify
    int m_notify = -1; // inotify: the program's opens and closes of the device end
    termios* m_idle = nullptr; // the line settings with no program attached
    // Guards the count below: a test may look from two threads at once.
    mutable std::mutex m_lineLock;
    mutable int m_openers = 0;
    mutable int m_flagsCleared = 0;
    mutable int m_opens = 0;
    mutable bool m_wasAttached = false;
    QString m_devicePath;
};
