// SPDX-License-Identifier: GPL-3.0-or-later
#include "RobotSimulator.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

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
    // Only the program holds the device end, so that its opening and its
    // closing show on our side.
    ::close(slave);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    m_devicePath = QString::fromLocal8Bit(name);
}

RobotSimulator::~RobotSimulator()
{
    hangUp();
}

bool RobotSimulator::deviceSettings(termios& settings) const
{
    // On Linux the master end reads and writes the device end's settings.
    return m_master >= 0 && ::tcgetattr(m_master, &settings) == 0;
}

bool RobotSimulator::programAttached() const
{
    if (m_master < 0)
        return false;
    pollfd request { m_master, POLLIN, 0 };
    return ::poll(&request, 1, 0) >= 0 && !(request.revents & (POLLHUP | POLLNVAL));
}

bool RobotSimulator::waitForProgram(Duration timeout) const
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        termios settings {};
        if (programAttached() && deviceSettings(settings) && !(settings.c_lflag & (ICANON | ECHO)))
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
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}
