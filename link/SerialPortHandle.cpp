// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/SerialPortHandle.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

bool IsConsolePort(const QString& canonicalDevicePath)
{
    if (!canonicalDevicePath.startsWith(QStringLiteral("/dev/")))
        return false;
    const QString name = canonicalDevicePath.mid(5);
    // The built-in UARTs, the virtual terminals and the console itself.
    static const QRegularExpression consoleNames(QStringLiteral("^(ttyS[0-9]+|tty[0-9]*|console)$"));
    if (consoleNames.match(name).hasMatch())
        return true;
    // Whatever else the kernel writes its messages to (ttyAMA0 on some boards).
    QFile active(QStringLiteral("/sys/class/tty/console/active"));
    if (!active.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> consoles = active.read(4096).simplified().split(' ');
    return consoles.contains(QFile::encodeName(name));
}

SerialPortHandle::~SerialPortHandle()
{
    close();
}

SerialPortHandle::SerialPortHandle(SerialPortHandle&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_lock(std::move(other.m_lock))
    , m_outcome(std::move(other.m_outcome))
    , m_canonicalPath(std::move(other.m_canonicalPath))
    , m_originalSettings(other.m_originalSettings)
    , m_hasOriginalSettings(std::exchange(other.m_hasOriginalSettings, false))
{
}

SerialPortHandle& SerialPortHandle::operator=(SerialPortHandle&& other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_lock = std::move(other.m_lock);
        m_outcome = std::move(other.m_outcome);
        m_canonicalPath = std::move(other.m_canonicalPath);
        m_originalSettings = other.m_originalSettings;
        m_hasOriginalSettings = std::exchange(other.m_hasOriginalSettings, false);
    }
    return *this;
}

SerialPortHandle::Outcome::Kind SerialPortHandle::refusalOf(TerminalDevice::Verdict verdict)
{
    using Verdict = TerminalDevice::Verdict;
    switch (verdict) {
    case Verdict::Usable:
        return Outcome::Opened;
    case Verdict::Missing:
        return Outcome::Missing;
    case Verdict::UntrustedLink:
        return Outcome::UntrustedLink;
    case Verdict::NotTerminal:
        return Outcome::NotSerial;
    case Verdict::Console:
        return Outcome::Console;
    case Verdict::ControllingTerminal:
        return Outcome::ControllingTerminal;
    case Verdict::Failed:
        break;
    }
    return Outcome::Failed;
}

SerialPortHandle SerialPortHandle::open(const QString& devicePath)
{
    SerialPortHandle port;
    Outcome& outcome = port.m_outcome;
    outcome = Outcome { Outcome::Missing, devicePath };
    // Looked at before anything is opened: a file, a FIFO or /dev/zero is
    // never opened read-write, the console and somebody's terminal never at all.
    const TerminalDevice terminal = TerminalDevice::examine(devicePath);
    if (const Outcome::Kind refusal = refusalOf(terminal.verdict()); refusal != Outcome::Opened) {
        outcome.kind = refusal;
        outcome.error = terminal.errorNumber();
        return port;
    }
    const QString device = terminal.canonicalPath();
    port.m_lock = std::make_unique<PortLock>();
    if (!port.m_lock->acquire(device)) {
        outcome.kind = Outcome::Held;
        outcome.holder = port.m_lock->holder();
        port.m_lock.reset();
        return port;
    }
    // Non-blocking, so that a missing carrier never holds the open up; not
    // our controlling terminal, so that a hang-up never signals us.
    const int fd = terminal.open();
    const auto fail = [&port](Outcome::Kind kind, int error = 0) {
        port.m_outcome.kind = kind;
        port.m_outcome.error = error;
        port.m_lock.reset();
        return std::move(port);
    };
    if (fd < 0) {
        const int error = errno;
        switch (error) {
        case EACCES:
        case EPERM:
            return fail(Outcome::NoPermission);
        case EBUSY: // nobody's lock, only the kernel's exclusive flag
            return fail(Outcome::Exclusive);
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return fail(Outcome::Missing);
        default:
            return fail(Outcome::Failed, error);
        }
    }
    if (!::isatty(fd)) {
        ::close(fd);
        return fail(Outcome::NotSerial);
    }
    // The exclusive flag does not stop the superuser, so look whether someone
    // already holds it before taking it.
    int heldElsewhere = 0;
    if ((::ioctl(fd, TIOCGEXCL, &heldElsewhere) == 0 && heldElsewhere != 0) || ::ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return fail(Outcome::Exclusive);
    }
    port.m_fd = fd;
    // The terminal's own settings, put back when we let go.
    port.m_hasOriginalSettings = ::tcgetattr(fd, &port.m_originalSettings) == 0;
    if (!port.applySettings()) {
        const int error = errno;
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        port.m_fd = -1;
        return fail(Outcome::Failed, error);
    }
    ::tcflush(fd, TCIOFLUSH);
    outcome.kind = Outcome::Opened;
    port.m_canonicalPath = device;
    return port;
}

bool SerialPortHandle::applySettings()
{
    termios settings {};
    if (::tcgetattr(m_fd, &settings) != 0)
        return false;
    // Raw bytes both ways. Breaks and bytes with framing or parity errors are
    // dropped by the kernel, so line errors never reach us nor stop anything.
    // XON/XOFF both ways; without IXANY only XON restarts our output.
    settings.c_iflag = IGNBRK | IGNPAR | IXON | IXOFF;
    settings.c_oflag = 0;
    settings.c_lflag = 0;
    // 8 data bits, no parity, 2 stop bits, no RTS/CTS, modem status ignored.
    settings.c_cflag = CS8 | CSTOPB | CREAD | CLOCAL | HUPCL;
    settings.c_cc[VSTART] = Xon;
    settings.c_cc[VSTOP] = Xoff;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    ::cfsetispeed(&settings, B19200);
    ::cfsetospeed(&settings, B19200);
    if (::tcsetattr(m_fd, TCSANOW, &settings) != 0)
        return false;
    // DTR on, RTS off. A device without modem lines (a pseudo-terminal)
    // refuses both, and is no less usable for it.
    const int dtr = TIOCM_DTR;
    const int rts = TIOCM_RTS;
    ::ioctl(m_fd, TIOCMBIS, &dtr);
    ::ioctl(m_fd, TIOCMBIC, &rts);
    return true;
}

void SerialPortHandle::close()
{
    if (m_fd >= 0) {
        // What the kernel still holds is dropped: closing would otherwise
        // wait for it to drain, for up to half a minute while XOFF holds the line.
        ::tcflush(m_fd, TCOFLUSH);
        // The terminal is left as we found it (a hung-up one refuses; so be it).
        if (m_hasOriginalSettings)
            ::tcsetattr(m_fd, TCSANOW, &m_originalSettings);
        m_hasOriginalSettings = false;
        // A pseudo-terminal keeps the exclusive flag after the last close.
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
        m_fd = -1;
    }
    m_lock.reset();
}
