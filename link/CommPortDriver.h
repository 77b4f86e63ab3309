#pragma once

#include "link/PortLock.h"

#include <QByteArray>
#include <QTimer>

#include <chrono>
#include <functional>

// The serial port to the robot, on POSIX termios. Fixed line settings:
// 19200 baud, 8 data bits, no parity, 2 stop bits, XON/XOFF both ways with
// the characters 17 and 19 (only XON restarts output), no hardware handshake,
// RTS off and DTR on where the device has those lines. Everything runs on the
// thread that owns the driver; reads and writes wait without handling events.
//
// A port that cannot be opened, or that another program holds, stays closed,
// and every operation on a closed port does nothing. A device that goes away
// while open (an unplugged adapter) closes the port quietly.
class CommPortDriver {
public:
    static constexpr std::chrono::milliseconds PollingDelay { 50 };
    static constexpr std::chrono::milliseconds InputTimeout { 200 };
    static constexpr std::chrono::milliseconds OutputTimeout { 500 };
    static constexpr int InBufSize = 2048;
    static constexpr char Xon = 17;
    static constexpr char Xoff = 19;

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
    bool Connected() const { return m_fd >= 0; }

    // Reads up to count bytes; waits until all have come or until nothing
    // has arrived for InputTimeout since the call or since the last byte.
    int ReadWithTimeout(char* buffer, int count);

    // Writes length bytes; gives up once no byte has gone out for
    // OutputTimeout and drops the rest. Returns the number of bytes sent.
    int WriteWithTimeout(const char* data, int length);

    // Stops the poll and closes the port; nothing happens when closed.
    void ClosePort();

    // Raised from the poll (every PollingDelay while open) with everything
    // that arrived since the last poll, at most InBufSize bytes, in one call.
    // It runs inside a timer tick, so it must not let an exception escape.
    std::function<void(const QByteArray& data)> OnReceiveData;

private:
    using Clock = std::chrono::steady_clock;

    bool openDevice(const QString& devicePath);
    bool applySettings();
    void pollInput();
    void vanish();

    int m_portNumber = 1;
    int m_fd = -1;
    QTimer m_poll;
    PortLock m_lock;
};
