// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/CommPortDriver.h"

#include "link/PortNames.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace {

using namespace std::chrono_literals;

constexpr short GoneEvents = POLLHUP | POLLERR | POLLNVAL;

// Waits up to timeout for the events on fd; returns what poll saw (0 when
// the time ran out).
short waitFor(int fd, short events, std::chrono::steady_clock::duration timeout)
{
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(std::max(timeout, timeout.zero()));
    pollfd request { fd, events, 0 };
    const int ready = ::poll(&request, 1, static_cast<int>(milliseconds.count()));
    return ready > 0 ? request.revents : 0;
}

// Bytes accepted by the kernel that have not gone out yet. A device that
// cannot tell (a pseudo-terminal) has sent everything at once.
int queuedForOutput(int fd)
{
    int queued = 0;
    return ::ioctl(fd, TIOCOUTQ, &queued) == 0 ? std::max(queued, 0) : 0;
}

// How long bytes take on the line: a start bit, 8 data bits and 2 stop bits
// each, at 19200 baud.
std::chrono::microseconds wireTime(qsizetype bytes)
{
    return std::chrono::microseconds(static_cast<long long>(bytes) * 11 * 1'000'000 / 19200);
}

// The shortest wait before looking again at a frame the line is slow to take.
constexpr std::chrono::milliseconds MinCheckInterval { 2 };

} // namespace

CommPortDriver::CommPortDriver()
{
    m_poll.setInterval(PollingDelay);
    // A coarse timer may fire 5 % late, which a robot waiting for its reply would feel.
    m_poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_poll, &QTimer::timeout, [this] { pollInput(); });
    m_outputCheck.setSingleShot(true);
    m_outputCheck.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_outputCheck, &QTimer::timeout, [this] { advanceOutput(false); });
    QObject::connect(&m_writable, &QSocketNotifier::activated, [this] { advanceOutput(true); });
}

CommPortDriver::~CommPortDriver()
{
    ClosePort();
}

void CommPortDriver::setComPort(int portNumber)
{
    if (!Connected())
        m_portNumber = portNumber;
}

bool CommPortDriver::OpenPort()
{
    if (Connected())
        return true;
    SerialPortHandle port = SerialPortHandle::open(SerialDevicePath(m_portNumber));
    m_lastOpen = port.outcome();
    if (port.isOpen())
        adopt(std::move(port), m_portNumber);
    return Connected();
}

void CommPortDriver::adopt(SerialPortHandle port, int portNumber)
{
    ClosePort();
    if (!port.isOpen())
        return;
    m_lastOpen = port.outcome();
    m_port = std::move(port);
    m_portNumber = portNumber;
    m_writable.setSocket(m_port.fd());
    m_poll.start();
}

int CommPortDriver::ReadWithTimeout(char* buffer, int count)
{
    if (!Connected() || buffer == nullptr || count <= 0)
        return 0;
    int done = 0;
    auto deadline = Clock::now() + InputTimeout;
    while (done < count) {
        const ssize_t got = ::read(m_port.fd(), buffer + done, static_cast<size_t>(count - done));
        if (got > 0) {
            done += static_cast<int>(got);
            deadline = Clock::now() + InputTimeout;
            continue;
        }
        if (got < 0 && errno != EAGAIN && errno != EINTR) {
            vanish();
            break;
        }
        const auto left = deadline - Clock::now();
        if (left <= left.zero())
            break;
        if (waitFor(m_port.fd(), POLLIN, left) & GoneEvents) {
            vanish();
            break;
        }
    }
    return done;
}

int CommPortDriver::WriteWithTimeout(const char* data, int length)
{
    if (!Connected() || data == nullptr || length <= 0)
        return 0;
    const QByteArray frame(data, length);
    if (Sending()) {
        // Never into the middle of the frame going out: after it, whole.
        m_nextFrame = frame;
        return length;
    }
    const qsizetype taken = startFrame(frame);
    return Connected() ? length : static_cast<int>(taken);
}

qsizetype CommPortDriver::startFrame(const QByteArray& frame)
{
    m_outgoing = frame;
    m_kernelQueued = 0;
    m_lastProgress = Clock::now();
    m_checkInterval = std::max<Clock::duration>(MinCheckInterval, wireTime(frame.size()));
    return advanceOutput(false);
}

qsizetype CommPortDriver::advanceOutput(bool woken)
{
    m_writable.setEnabled(false);
    m_outputCheck.stop();
    const qsizetype taken = writeWhatTheLineTakes();
    if (!Connected())
        return taken;
    const int queued = queuedForOutput(m_port.fd());
    const auto now = Clock::now();
    const bool progress = taken > 0 || queued < m_kernelQueued;
    m_kernelQueued = queued;
    if (m_outgoing.isEmpty() && m_kernelQueued == 0) {
        finishFrame();
        return taken;
    }
    if (progress) {
        m_lastProgress = now;
        // Look again about when the line should have sent what is left.
        m_checkInterval = std::max<Clock::duration>(MinCheckInterval, wireTime(m_outgoing.size() + m_kernelQueued));
    } else if (now - m_lastProgress >= OutputTimeout) {
        // Abandoned: what has not gone out yet is dropped, so that the next
        // frame goes out whole.
        ::tcflush(m_port.fd(), TCOFLUSH);
        finishFrame();
        return taken;
    } else {
        // Held up (XOFF): look ever less often, never later than the give-up.
        m_checkInterval = std::min<Clock::duration>(m_checkInterval * 2, OutputTimeout);
    }
    // A wake-up after which the line took nothing leaves the waking to the
    // timer, so that a device that keeps saying "writable" cannot spin us.
    if (!m_outgoing.isEmpty() && (progress || !woken))
        m_writable.setEnabled(true);
    const auto untilGiveUp = m_lastProgress + OutputTimeout - now;
    m_outputCheck.start(std::chrono::ceil<std::chrono::milliseconds>(std::min(m_checkInterval, untilGiveUp)));
    return taken;
}

qsizetype CommPortDriver::writeWhatTheLineTakes()
{
    qsizetype taken = 0;
    while (!m_outgoing.isEmpty()) {
        const ssize_t put = ::write(m_port.fd(), m_outgoing.constData(), static_cast<size_t>(m_outgoing.size()));
        if (put > 0) {
            m_outgoing.remove(0, put);
            taken += put;
        } else if (put < 0 && errno == EINTR) {
            continue;
        } else if (put < 0 && errno != EAGAIN) {
            vanish();
            break;
        } else {
            break; // the line takes nothing more for now
        }
    }
    return taken;
}

void CommPortDriver::finishFrame()
{
    dropOutput();
    if (!m_nextFrame.isEmpty())
        startFrame(std::exchange(m_nextFrame, QByteArray()));
}

void CommPortDriver::dropOutput()
{
    m_writable.setEnabled(false);
    m_outputCheck.stop();
    m_outgoing.clear();
    m_kernelQueued = 0;
}

void CommPortDriver::ClosePort()
{
    if (!Connected())
        return;
    m_poll.stop();
    dropOutput();
    m_nextFrame.clear();
    m_port.close();
}

void CommPortDriver::pollInput()
{
    if (!Connected())
        return;
    const short seen = waitFor(m_port.fd(), POLLIN, Clock::duration::zero());
    if (seen & GoneEvents) {
        vanish();
        return;
    }
    // Requests that come while a frame is going out stay queued; the first
    // poll after it finds them all, and they get one frame, built then.
    if (Sending() || !(seen & POLLIN))
        return;
    QByteArray data(InBufSize, Qt::Uninitialized);
    const ssize_t got = ::read(m_port.fd(), data.data(), static_cast<size_t>(data.size()));
    if (got < 0 && errno != EAGAIN && errno != EINTR) {
        vanish();
        return;
    }
    if (got <= 0)
        return;
    data.truncate(got);
    if (OnReceiveData)
        OnReceiveData(data);
}

void CommPortDriver::vanish()
{
    // The device went away (an unplugged adapter, a hang-up): the port is
    // let go at once, so that the device can come back under its name.
    ClosePort();
    if (OnGone)
        OnGone();
}
