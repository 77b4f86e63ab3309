// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PlayCommand.h"

#include "app/FileCommands.h"
#include "editor/FrameComposer.h"
#include "link/CommandFrame.h"
#include "link/SerialPortHandle.h"
#include "playback/PlaybackEngine.h"
#include "playback/Trajectory.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace PlayCommand {
namespace {

using Clock = std::chrono::steady_clock;

QString whyNotOpened(const SerialPortHandle::Outcome& outcome)
{
    using Outcome = SerialPortHandle::Outcome;
    switch (outcome.kind) {
    case Outcome::Opened:
        break;
    case Outcome::Missing:
        return QStringLiteral("no such device");
    case Outcome::NoPermission:
        return QStringLiteral("no permission to open it; join the dialout group "
                              "(sudo usermod -aG dialout $USER) and log in again");
    case Outcome::Held:
        if (outcome.holder > 0)
            return QStringLiteral("held by another program (PID %1)").arg(outcome.holder);
        return QStringLiteral("held by another program");
    case Outcome::Exclusive:
        return QStringLiteral("held: the terminal's exclusive flag (TIOCEXCL) is set and no program left a lock "
                              "file; a program without a lock holds it, or one killed while it ran (kill -9) left "
                              "the flag. End that program or plug the device in again (the simulator: restart it)");
    case Outcome::NotSerial:
        return QStringLiteral("not a serial port");
    case Outcome::Console:
        return QStringLiteral("the system's console port, never opened");
    case Outcome::ControllingTerminal:
        return QStringLiteral("a terminal in use (some process's controlling terminal), never opened");
    case Outcome::UntrustedLink:
        return QStringLiteral("a symbolic link in a shared (sticky) folder owned by another user, not followed");
    case Outcome::Failed:
        return QStringLiteral("cannot be opened (%1)").arg(QString::fromLocal8Bit(std::strerror(outcome.error)));
    }
    return {};
}

// The signals that stop a playback, taken as events on a descriptor, so
// that one poll() waits for them, the robot and the next tick at once. They
// are blocked while it lives and let through again after.
class StopSignals {
public:
    StopSignals()
    {
        sigemptyset(&m_signals);
        for (const int signal : { SIGINT, SIGTERM, SIGHUP })
            sigaddset(&m_signals, signal);
        sigprocmask(SIG_BLOCK, &m_signals, &m_before);
        m_fd = signalfd(-1, &m_signals, SFD_CLOEXEC | SFD_NONBLOCK);
        // Without the descriptor the signals end the program as they would anyway.
        if (m_fd < 0)
            sigprocmask(SIG_SETMASK, &m_before, nullptr);
    }
    ~StopSignals()
    {
        if (m_fd < 0)
            return;
        ::close(m_fd);
        sigprocmask(SIG_SETMASK, &m_before, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    int fd() const { return m_fd; }
    // The signal that came, or 0.
    int taken() const
    {
        signalfd_siginfo info {};
        if (::read(m_fd, &info, sizeof info) != static_cast<ssize_t>(sizeof info))
            return 0;
        return static_cast<int>(info.ssi_signo);
    }

private:
    sigset_t m_signals {};
    sigset_t m_before {};
    int m_fd = -1;
};

// Writes the whole frame, waiting for room where the line has none (a robot
// that sent XOFF) but never past a stop signal.
bool writeFrame(int fd, const QByteArray& frame, int stopFd)
{
    qsizetype sent = 0;
    while (sent < frame.size()) {
        const ssize_t written = ::write(fd, frame.constData() + sent, static_cast<std::size_t>(frame.size() - sent));
        if (written > 0) {
            sent += written;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EAGAIN) {
            pollfd waits[2] = { { fd, POLLOUT, 0 }, { stopFd, POLLIN, 0 } };
            if (::poll(waits, 2, 1000) <= 0 || (waits[1].revents & POLLIN) != 0)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

// Reads whatever the robot has sent; false when the line has failed. A
// read with nothing left gives 0 (the line is raw, with no minimum) or
// EAGAIN; a hang-up shows as POLLHUP.
bool drainRequests(int fd)
{
    char bytes[256];
    for (;;) {
        const ssize_t got = ::read(fd, bytes, sizeof bytes);
        if (got > 0)
            continue;
        if (got < 0 && errno == EINTR)
            continue;
        return got == 0 || errno == EAGAIN;
    }
}

// "step 3, tick 120/480, 18.0 s left" over itself on a terminal.
void showProgress(const CommandStreams& streams, std::int32_t step, std::int64_t tick, std::int64_t last, int tickMs)
{
    const double left = static_cast<double>(last - tick) * tickMs / 1000.0;
    const QByteArray line = QStringLiteral("\rstep %1, tick %2/%3, %4 s left\x1b[K")
                                .arg(step)
                                .arg(tick)
                                .arg(last)
                                .arg(left, 0, 'f', 1)
                                .toLocal8Bit();
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), streams.err);
    std::fflush(streams.err);
}

} // namespace

bool isSpeed(int percent)
{
    return percent == 100 || percent == 50 || percent == 25 || percent == 10;
}

int play(const Request& request, const CommandStreams& streams)
{
    const std::unique_ptr<StepTable> table = FileCommands::load(request.file, streams);
    if (!table)
        return EXIT_FAILURE;
    // The run "START" plays, worked out by the engine; a rehearsal from step
    // k plays it from the move into step k + 1.
    Trajectory run(*table);
    const std::int64_t last = run.tickCount();
    std::int64_t first = 1;
    if (request.from) {
        const std::optional<Trajectory::Move> move = run.moveInto(*request.from + 1);
        if (!move) {
            streams.tell(
                QStringLiteral("no move follows step %1 (LastStep is %2)").arg(*request.from).arg(table->LastStep));
            return EXIT_FAILURE;
        }
        first = move->start + 1;
    }
    if (last < first) {
        streams.tell(QStringLiteral("%1: nothing to play (LastStep is %2)").arg(request.file).arg(table->LastStep));
        return EXIT_FAILURE;
    }
    const std::vector<Trajectory::Failure> failures = run.failures();
    const bool showsProgress = ::isatty(fileno(streams.err)) == 1;
    const auto tellFailuresOf = [&](std::int64_t tick) {
        for (const Trajectory::Failure& failure : failures) {
            if (failure.tick != tick)
                continue;
            if (showsProgress)
                std::fputs("\r\x1b[K", streams.err); // over the progress, which comes again
            streams.tell(QStringLiteral("tick %1, step %2: %3")
                             .arg(tick)
                             .arg(failure.step)
                             .arg(QString::fromStdString(failure.text)));
        }
    };

    StopSignals stopSignals;
    SerialPortHandle port = SerialPortHandle::open(request.port);
    if (!port.isOpen()) {
        streams.tell(QStringLiteral("%1: %2").arg(request.port, whyNotOpened(port.outcome())));
        return EXIT_FAILURE;
    }

    // Until the first tick the robot gets the pose the run starts from: the
    // starting pose, or where the move before the first one played ended.
    CommandFrame frame;
    FrameComposer composer(frame);
    composer.setEndStops(request.endStops);
    ServoPositions start {};
    if (first > 1)
        start = run.poseAt(first - 1);
    else
        std::copy(std::begin(table->Steps[0].Servo), std::end(table->Steps[0].Servo), start.begin());
    composer.write(FrameSource::Playback, start, 0);
    if (first == 1)
        tellFailuresOf(0); // the set-up's, as "START" shows it

    const int tickMs = PlaybackEngine::TickMs * 100 / request.speed;
    const auto tickLength = std::chrono::milliseconds(tickMs);
    Clock::time_point nextTick = Clock::now() + tickLength;
    Clock::time_point lastRequest = Clock::now();
    std::int64_t tick = first - 1; // the tick whose pose the frame holds
    bool ended = false; // the last tick is played; its pose goes with the next reply
    int status = EXIT_SUCCESS;

    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now - lastRequest >= RobotSilence) {
            if (showsProgress)
                std::fputc('\n', streams.err);
            streams.tell(QStringLiteral("%1: the robot sent no request for %2 s")
                             .arg(request.port)
                             .arg(RobotSilence.count() / 1000));
            status = EXIT_FAILURE;
            break;
        }
        if (!ended && now >= nextTick) {
            if (tick == last)
                tick = first - 1; // a loop starts again
            ++tick;
            composer.write(FrameSource::Playback, run.poseAt(tick), 0);
            tellFailuresOf(tick);
            if (showsProgress)
                showProgress(streams, run.move(run.moveAt(tick)).step, tick, last, tickMs);
            ended = tick == last && !request.loop;
            nextTick += tickLength;
            if (nextTick < now)
                nextTick = now + tickLength; // after a stall: one tick at a time, as a timer has it
            continue;
        }
        const Clock::time_point silenceEnd = lastRequest + RobotSilence;
        const Clock::time_point wakeUp = ended ? silenceEnd : std::min(nextTick, silenceEnd);
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wakeUp - now).count();
        pollfd waits[2] = { { port.fd(), POLLIN, 0 }, { stopSignals.fd(), POLLIN, 0 } };
        const int ready = ::poll(waits, 2, static_cast<int>(std::max<std::int64_t>(wait, 0)));
        if (ready < 0 && errno != EINTR) {
            status = EXIT_FAILURE;
            break;
        }
        const auto stopped = [&] {
            const int signal = stopSignals.taken();
            if (signal == 0)
                return false;
            // At once: no more frames, and the robot keeps the pose it has.
            if (showsProgress)
                std::fputc('\n', streams.err);
            status = 128 + signal;
            return true;
        };
        if ((waits[1].revents & POLLIN) && stopped())
            break;
        if (waits[0].revents & (POLLIN | POLLERR | POLLHUP)) {
            // The robot polls; each batch of request bytes gets one frame.
            if (!drainRequests(port.fd()) || (waits[0].revents & (POLLERR | POLLHUP)) != 0
                || !writeFrame(port.fd(), frame.OutFrame, stopSignals.fd())) {
                if (stopped())
                    break;
                if (showsProgress)
                    std::fputc('\n', streams.err);
                streams.tell(QStringLiteral("%1: the robot's line has gone").arg(request.port));
                status = EXIT_FAILURE;
                break;
            }
            lastRequest = Clock::now();
            if (ended) {
                if (showsProgress)
                    std::fputc('\n', streams.err);
                break; // the last pose is with the robot
            }
        }
    }
    port.close();
    return status;
}

} // namespace PlayCommand
