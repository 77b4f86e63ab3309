// SPDX-License-Identifier: GPL-3.0-or-later
#include "RobotSimulator.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

bool sameLine(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag
        && ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

int pollTimeout(Clock::duration left)
{
    return static_cast<int>(
        std::chrono::ceil<std::chrono::milliseconds>(std::max(left, Clock::duration::zero())).count());
}

} // namespace

RobotSimulator::RobotSimulator()
{
    int slave = -1;
    char name[256] = {};
    if (::openpty(&m_master, &slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error("no pseudo-terminal available");
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    m_devicePath = QString::fromLocal8Bit(name);
    // Raw and silent while nobody is there: nothing we send comes back as an echo.
    m_idle = new termios {};
    if (::tcgetattr(slave, m_idle) == 0) {
        ::cfmakeraw(m_idle);
        ::tcsetattr(slave, TCSANOW, m_idle);
    }
    m_notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_notify >= 0 && ::inotify_add_watch(m_notify, name, IN_OPEN | IN_CLOSE) >= 0) {
        m_device = slave;
    } else {
        // Without inotify only the program holds the device end, so that its
        // opening and its closing show on our side as a hang-up.
        if (m_notify >= 0)
            ::close(m_notify);
        m_notify = -1;
        ::close(slave);
    }
}

RobotSimulator::~RobotSimulator()
{
    hangUp();
    delete m_idle;
}

bool RobotSimulator::deviceSettings(termios& settings) const
{
    // On Linux the master end reads and writes the device end's settings.
    return m_master >= 0 && ::tcgetattr(m_master, &settings) == 0;
}

bool RobotSimulator::programAttached() const
{
    const std::lock_guard<std::mutex> hold(m_lineLock);
    if (m_master < 0)
        return false;
    bool attached = false;
    bool wentAway = false; // a program came and went since the last look
    if (m_notify >= 0) {
        alignas(inotify_event) char events[4096];
        for (ssize_t got; (got = ::read(m_notify, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->mask & IN_OPEN) {
                    ++m_openers;
                    ++m_opens;
                }
                if ((event->mask & IN_CLOSE) && m_openers > 0 && --m_openers == 0)
                    wentAway = true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        attached = m_openers > 0;
    } else {
        pollfd request { m_master, POLLIN, 0 };
        attached = ::poll(&request, 1, 0) >= 0 && !(request.revents & (POLLHUP | POLLNVAL));
    }
    if (!attached && (m_wasAttached || wentAway))
        releaseLine();
    m_wasAttached = attached;
    return attached;
}

int RobotSimulator::exclusiveFlagsCleared() const
{
    const std::lock_guard<std::mutex> hold(m_lineLock);
    return m_flagsCleared;
}

int RobotSimulator::opensSeen() const
{
    programAttached(); // takes in the opens reported since the last look
    const std::lock_guard<std::mutex> hold(m_lineLock);
    return m_notify >= 0 ? m_opens : -1;
}

void RobotSimulator::releaseLine() const
{
    // The program's side has gone, in whatever way (a kill -9 included).
    int device = m_device;
    if (device < 0) {
        // Reaching the device end past a flag left set needs the superuser.
        device = ::ioctl(m_master, TIOCGPTPEER, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (device < 0)
            return;
    }
    int exclusive = 0;
    if (::ioctl(device, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) {
        ::ioctl(device, TIOCNXCL);
        ++m_flagsCleared;
    }
    if (m_idle)
        ::tcsetattr(device, TCSANOW, m_idle);
    if (device != m_device) {
        ::close(device);
        // Our own close shows as a hang-up again; nobody is attached.
    }
}

bool RobotSimulator::waitForProgram(Duration timeout) const
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Attached, with line settings of its own in place.
        termios settings {};
        if (programAttached() && deviceSettings(settings) && !sameLine(settings, *m_idle))
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
}

bool RobotSimulator::waitForHangUp(Duration timeout) const
{
    const auto deadline = Clock::now() + timeout;
    while (programAttached()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

bool RobotSimulator::announce(Duration timeout, char greeting)
{
    if (!waitForProgram(timeout))
        return false;
    // Settings come just before the discard on open; stay well clear of it,
    // and well within the program's 200 ms wait for the greeting.
    std::this_thread::sleep_for(50ms);
    send(QByteArray(1, greeting));
    return true;
}

void RobotSimulator::send(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (m_master >= 0 && done < bytes.size()) {
        const ssize_t put = ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (put > 0) {
            done += put;
        } else if (put < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd request { m_master, POLLOUT, 0 };
            ::poll(&request, 1, 10);
        } else {
            return;
        }
    }
}

QByteArray RobotSimulator::readAvailable(Duration timeout)
{
    QByteArray bytes;
    if (m_master < 0)
        return bytes;
    pollfd request { m_master, POLLIN, 0 };
    const auto deadline = Clock::now() + timeout;
    if (::poll(&request, 1, pollTimeout(timeout)) <= 0)
        return bytes;
    if (!(request.revents & POLLIN)) {
        // Nobody at the other end: the hang-up shows at once and for good.
        std::this_thread::sleep_until(deadline);
        return bytes;
    }
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(m_master, chunk, sizeof chunk);
        if (got <= 0)
            return bytes; // nothing more now, or the program has let go (EIO)
        bytes.append(chunk, got);
    }
}

QByteArray RobotSimulator::receive(Duration window)
{
    QByteArray bytes;
    const auto deadline = Clock::now() + window;
    while (Clock::now() < deadline)
        bytes += readAvailable(std::chrono::ceil<Duration>(deadline - Clock::now()));
    return bytes;
}

QByteArray RobotSimulator::receiveReply(Duration timeout, Duration quietGap)
{
    QByteArray bytes = readAvailable(timeout);
    if (bytes.isEmpty())
        return bytes;
    for (QByteArray more = readAvailable(quietGap); !more.isEmpty(); more = readAvailable(quietGap))
        bytes += more;
    return bytes;
}

void RobotSimulator::hangUp()
{
    const std::lock_guard<std::mutex> hold(m_lineLock);
    // The master's close hangs the device end up, our own descriptor or not.
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
    if (m_device >= 0)
        ::close(m_device);
    m_device = -1;
    // Closing an inotify descriptor waits for the kernel's readers to finish
    // (some 15 ms here): done aside, so that whoever hangs up is not held.
    if (m_notify >= 0)
        std::thread([fd = m_notify] { ::close(fd); }).detach();
    m_notify = -1;
    m_openers = 0;
    m_wasAttached = false;
}
