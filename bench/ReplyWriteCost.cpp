// SPDX-License-Identifier: GPL-3.0-or-later
// Time the thread that answers the robot spends on each reply, with the
// program's non-blocking write beside the old write that waited until the
// frame had left the port (kept here, and only here, as the reference):
//   (a) the robot takes the line as fast as 19200 baud allows;
//   (b) the robot holds the line with XOFF, so the reply is given up.
// The program answers on a thread of its own with the driver measured here,
// run on this thread's event loop as it runs on that one's.
// A pseudo-terminal takes a frame at once and has no line to drain, so the
// old write's wait for the last stop bit cannot show on it: its figure in (a)
// is what it measures on the pseudo-terminal plus the time a 21-byte frame
// takes on a real 19200-baud line (11 bits a byte: 12.03 ms).
//   bench_reply_write [replies for (a) (default 200)] [replies for (b) (default 5)]
#include "BenchSupport.h"
#include "link/CommPortDriver.h"
#include "link/CommandFrame.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/ioctl.h>
#include <termios.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr char Xon = 17;
constexpr char Xoff = 19;
constexpr double FrameWireMs = 21 * 11 * 1000.0 / 19200;

// The old write, as it was: loops on the GUI thread until every byte has
// left the port, sleeping 1 ms between looks, giving up after 500 ms
// without progress.
int queuedForOutput(int fd)
{
    int queued = 0;
    return ::ioctl(fd, TIOCOUTQ, &queued) == 0 ? std::max(queued, 0) : 0;
}

int blockingWrite(int fd, const char* data, int length)
{
    int accepted = 0;
    int queued = 0;
    auto lastProgress = Clock::now();
    for (;;) {
        bool progress = false;
        if (accepted < length) {
            const ssize_t put = ::write(fd, data + accepted, static_cast<size_t>(length - accepted));
            if (put < 0 && errno != EAGAIN && errno != EINTR)
                return accepted;
            if (put > 0) {
                accepted += static_cast<int>(put);
                progress = true;
            }
        }
        const int nowQueued = queuedForOutput(fd);
        progress = progress || nowQueued < queued;
        queued = nowQueued;
        if (accepted == length && queued == 0)
            return length;
        if (progress) {
            lastProgress = Clock::now();
        } else if (Clock::now() - lastProgress > 500ms) {
            ::tcflush(fd, TCOFLUSH);
            return accepted - queued;
        }
        if (!progress)
            std::this_thread::sleep_for(1ms);
    }
}

// The reference's own port, set up as the program sets up its port.
int openReferencePort(const QString& devicePath)
{
    const int fd = ::open(devicePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios settings {};
    if (fd < 0 || ::tcgetattr(fd, &settings) != 0) {
        std::fprintf(stderr, "cannot open the reference port\n");
        std::exit(1);
    }
    settings.c_iflag = IGNBRK | IGNPAR | IXON | IXOFF;
    settings.c_oflag = 0;
    settings.c_lflag = 0;
    settings.c_cflag = CS8 | CSTOPB | CREAD | CLOCAL | HUPCL;
    settings.c_cc[VSTART] = Xon;
    settings.c_cc[VSTOP] = Xoff;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    ::cfsetispeed(&settings, B19200);
    ::cfsetospeed(&settings, B19200);
    ::tcsetattr(fd, TCSANOW, &settings);
    return fd;
}

double millisecondsOf(qint64 nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1e6;
}

struct Figures {
    double median;
    double p99;
    double max;
};

Figures figuresOf(std::vector<double> values)
{
    if (values.empty())
        return { 0, 0, 0 };
    std::sort(values.begin(), values.end());
    const auto at = [&](double fraction) {
        return values[std::min(
            values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())))];
    };
    return { at(0.5), at(0.99), values.back() };
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int drainedReplies = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int heldReplies = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    CommandFrame built;
    EncodeFrame(built, { 300, 0, 0, 0, 0, 0, 0, 0 }, 0); // a frame to send
    const QByteArray frame = built.OutFrame;
    RobotSimulator robot;
    setenv("KINETAR_COM1", robot.devicePath().toLocal8Bit().constData(), 1);
    CommPortDriver driver;
    if (!driver.OpenPort() || !robot.waitForProgram(5s)) {
        std::fprintf(stderr, "cannot open the robot's port\n");
        return 1;
    }

    // The reference first, on a port of its own, the event loop not running.
    RobotSimulator referenceRobot;
    const int referenceFd = openReferencePort(referenceRobot.devicePath());
    std::vector<double> referenceDrained;
    std::vector<double> referenceHeld;
    for (int i = 0; i < drainedReplies; ++i) {
        QElapsedTimer clock;
        clock.start();
        blockingWrite(referenceFd, frame.constData(), static_cast<int>(frame.size()));
        referenceDrained.push_back(millisecondsOf(clock.nsecsElapsed()));
        referenceRobot.receiveReply(100ms, 2ms);
    }
    int referenceLeaked = 0;
    for (int i = 0; i < heldReplies; ++i) {
        referenceRobot.send(QByteArray(1, Xoff));
        std::this_thread::sleep_for(20ms); // the line discipline takes it in
        QElapsedTimer clock;
        clock.start();
        blockingWrite(referenceFd, frame.constData(), static_cast<int>(frame.size()));
        referenceHeld.push_back(millisecondsOf(clock.nsecsElapsed()));
        referenceRobot.send(QByteArray(1, Xon));
        referenceLeaked += static_cast<int>(referenceRobot.receive(100ms).size());
    }
    ::close(referenceFd);

    // The program's driver: its reply handler timed, a 10 ms timer ticking beside it.
    enum Phase { Drained, Held, Done };
    std::atomic<int> phase { Drained };
    std::vector<double> drained;
    std::vector<double> held;
    driver.OnReceiveData = [&](const QByteArray&) {
        QElapsedTimer clock;
        clock.start();
        driver.WriteWithTimeout(frame.constData(), static_cast<int>(frame.size()));
        (phase == Drained ? drained : held).push_back(millisecondsOf(clock.nsecsElapsed()));
    };
    double longestGap[2] = { 0, 0 };
    int ticksWhileSending = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const int now = phase;
        if (now != Done)
            longestGap[now] = std::max(longestGap[now], millisecondsOf(sinceTick.nsecsElapsed()));
        sinceTick.restart();
        ticksWhileSending += driver.Sending() ? 1 : 0;
    });
    ticker.start(10);

    int badReplies = 0;
    int leaked = 0;
    std::thread robotSide([&] {
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> pause(0, 60);
        for (int i = 0; i < drainedReplies; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
            const auto sent = Clock::now();
            robot.send("R");
            QByteArray bytes;
            while (bytes.size() < 21 && Clock::now() - sent < 2s)
                bytes += robot.readAvailable(100ms);
            badReplies += bytes.size() == 21 ? 0 : 1;
        }
        std::this_thread::sleep_for(100ms);
        phase = Held;
        for (int i = 0; i < heldReplies; ++i) {
            robot.send(QByteArray(1, Xoff) + "R");
            leaked += static_cast<int>(robot.receive(800ms).size()); // given up by now
            robot.send(QByteArray(1, Xon));
            leaked += static_cast<int>(robot.receive(100ms).size());
        }
        phase = Done;
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    QApplication::exec();
    robotSide.join();

    const Figures a = figuresOf(drained);
    const Figures aOld = figuresOf(referenceDrained);
    std::printf(
        "Answering thread's time per reply, robot taking the line at 19200 baud (%zu replies, %d not 21 bytes):\n",
        drained.size(), badReplies);
    std::printf("  non-blocking write (the program):   median %.3f ms, p99 %.3f ms, max %.3f ms; "
                "longest gap between 10 ms timer ticks %.1f ms\n",
        a.median, a.p99, a.max, longestGap[Drained]);
    std::printf("  old blocking write (reference):     median %.3f ms measured + %.2f ms on the wire = %.2f ms, "
                "max %.3f ms measured\n",
        aOld.median, FrameWireMs, aOld.median + FrameWireMs, aOld.max);

    const Figures b = figuresOf(held);
    const Figures bOld = figuresOf(referenceHeld);
    std::printf("Answering thread's time per reply, robot holding the line with XOFF (%zu replies):\n", held.size());
    std::printf("  non-blocking write (the program):   median %.3f ms, max %.3f ms; longest gap between 10 ms timer "
                "ticks %.1f ms; %.1f ticks per held reply; %d bytes of held replies came out\n",
        b.median, b.max, longestGap[Held],
        static_cast<double>(ticksWhileSending) / std::max<std::size_t>(held.size(), 1), leaked);
    std::printf("  old blocking write (reference):     median %.3f ms, max %.3f ms (no tick, no repaint meanwhile); "
                "%d bytes of held replies came out\n",
        bOld.median, bOld.max, referenceLeaked);
    return 0;
}
