// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/SerialPortHandle.h"

#include <QByteArray>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <functional>
#include <sys/types.h>

// The serial port to the robot, on POSIX termios. Fixed line settings:
// 19200 baud, 8 data bits, no parity, 2 stop bits, XON/XOFF both ways with
// the characters 17 and 19 (only XON restarts output), no hardware handshake,
// RTS off and DTR on where the device has those lines. Everything runs on the
// thread that owns the driver. Reads wait without handling events (they run
// before the program's window shows); writes never wait: what the line does
// not take at once goes out from the event loop as it becomes able to.
//
// A port that cannot be opened, or that another program holds, stays closed,
// and every operation on a closed port does nothing. A device that goes away
// while open (an unplugged adapter) closes the port and says so (OnGone).
class CommPortDriver {
public:
    static constexpr std::chrono::milliseconds PollingDelay { 50 };
    static constexpr std::chrono::milliseconds InputTimeout { 200 };
    static constexpr std::chrono::milliseconds OutputTimeout { 500 };
    static constexpr int InBufSize = 2048;
    static constexpr char Xon = SerialPortHandle::Xon;
    static constexpr char Xoff = SerialPortHandle::Xoff;

    CommPortDriver();
    ~CommPortDriver();
    CommPortDriver(const CommPortDriver&) = delete;
    CommPortDriver& operator=(const CommPortDriver&) = delete;

    // The port OpenPort opens: 1 for COM1, 2 for COM2. Ignored while open.
    int ComPort() const { return m_portNumber; }
    void setComPort(int portNumber);

    // Opens the selected port, applies the settings, discards whatever is
    // pending in both directions and starts the input poll. Does nothing
    // when already open. True when the port is open afterwards.
    bool OpenPort();
    // Takes a port opened elsewhere (off this thread, or by the detection
    // that found the robot on it) and starts the input poll; portNumber is
    // what ComPort() tells afterwards (0 for a port that is neither COM1
    // nor COM2). Any port open before is closed first.
    void adopt(SerialPortHandle port, int portNumber);
    bool Connected() const { return m_port.isOpen(); }
    // The open device's path as it was configured (empty when closed).
    QString devicePath() const { return Connected() ? m_port.outcome().devicePath : QString(); }

    // What the last OpenPort found, for telling the user why a port stays closed.
    using OpenOutcome = SerialPortHandle::Outcome;
    const OpenOutcome& LastOpen() const { return m_lastOpen; }

    // Reads up to count bytes; waits until all have come or until nothing
    // has arrived for InputTimeout since the call or since the last byte.
    int ReadWithTimeout(char* buffer, int count);

    // Sends length bytes as one whole frame without waiting for the line.
    // The kernel takes what it can at once; the rest goes out from the event
    // loop whenever the line accepts more. The frame counts as going out
    // until the kernel's output queue is empty; once nothing has moved for
    // OutputTimeout (the robot holds the line with XOFF) the frame is given
    // up and whatever of it had not gone out is dropped, so that the next
    // frame goes out whole. Frames never mix: one written while another is
    // going out waits and follows it whole (a later one replaces it), and
    // the poll leaves incoming requests queued until the line is free, so
    // that they get one reply built when it is.
    // Returns length when the frame is on its way, the number of bytes the
    // kernel took when the device failed at once, 0 on a closed port.
    int WriteWithTimeout(const char* data, int length);

    // True while a frame is going out (or waiting for the one before it).
    bool Sending() const { return !m_outgoing.isEmpty() || m_kernelQueued > 0 || !m_nextFrame.isEmpty(); }

    // Stops the poll and closes the port, dropping whatever has not gone out;
    // nothing happens when closed.
    void ClosePort();

    // Raised from the poll (every PollingDelay while open and not sending)
    // with everything that arrived since the last poll, at most InBufSize
    // bytes, in one call. It runs inside a timer tick, so it must not let an
    // exception escape.
    std::function<void(const QByteArray& data)> OnReceiveData;
    // Raised once the port has closed because the device went away (a read
    // error, a hang-up, an unplugged adapter); never by ClosePort.
    std::function<void()> OnGone;

private:
    using Clock = std::chrono::steady_clock;

    void pollInput();
    qsizetype startFrame(const QByteArray& frame);
    qsizetype advanceOutput(bool woken);
    qsizetype writeWhatTheLineTakes();
    void finishFrame();
    void dropOutput();
    void vanish();

    OpenOutcome m_lastOpen;
    int m_portNumber = 1;
    SerialPortHandle m_port;
    QTimer m_poll;

    // The frame going out: the bytes the kernel has not taken yet, how many
    // it still holds, and when either last went down.
    QByteArray m_outgoing;
    int m_kernelQueued = 0;
    Clock::time_point m_lastProgress;
    // A frame written while another was going out.
    QByteArray m_nextFrame;
    // Wakes us when the line takes more bytes.
    QSocketNotifier m_writable { QSocketNotifier::Write };
    // Looks again at a frame the line is slow to take, and gives it up.
    QTimer m_outputCheck;
    Clock::duration m_checkInterval {};
};
