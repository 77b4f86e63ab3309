// SPDX-License-Identifier: GPL-3.0-or-later
// The robot link on its own: the program's windows with COM1 at a link of
// the benchmark's own (a robot "plugged in" by making the link) and COM2
// leading nowhere.
//   (a) from a device appearing to the first reply the robot gets, over
//       rounds of plug in, answer, unplug; beside the reply latency of the
//       robot once connected, in the same rounds;
//   (b) the longest stall of the GUI thread (the longest gap between the
//       ticks of a 1 ms timer) while detection looks at two silent ports and
//       while the robot is unplugged and taken back; beside the same timer
//       with nothing going on, and beside the old detection's wait
//       (open, then wait up to 200 ms for the "A" on the GUI thread);
//   (c) the CPU used while idle with the ports watched and no robot, beside
//       a bare event loop over the same time;
//   (d) the time the list of serial ports takes (the Robot menu opening).
//   bench_robot_link [rounds (default 20)] [idle seconds (default 10)]
#include "BenchMeasures.h"
#include "BenchSupport.h"
#include "link/CommPortDriver.h"
#include "link/SerialPortList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void plug(const QString& link, const RobotSimulator& robot)
{
    const QByteArray next = QFile::encodeName(link + QStringLiteral(".next"));
    ::unlink(next.constData());
    if (::symlink(QFile::encodeName(robot.devicePath()).constData(), next.constData()) != 0
        || ::rename(next.constData(), QFile::encodeName(link).constData()) != 0)
        std::perror("link");
}

// The robot's side: once the program has the port, "A" every 5 ms until a
// whole reply comes (the first "A" is the greeting, the later ones ask).
// Returns when the reply was complete.
Clock::time_point answerWhenOpened(RobotSimulator& robot)
{
    if (!robot.waitForProgram(10s))
        return {};
    QByteArray reply;
    const auto giveUp = Clock::now() + 10s;
    while (reply.size() < 21 && Clock::now() < giveUp) {
        robot.send("A");
        reply += robot.readAvailable(5ms);
    }
    return reply.size() >= 21 ? Clock::now() : Clock::time_point {};
}

struct Figures {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    double at(double fraction)
    {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0
                              : values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()))];
    }
    double max() { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir settingsHome;
    setenv("XDG_CONFIG_HOME", QFile::encodeName(settingsHome.path()).constData(), 1); // nothing remembered
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int idleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

    LoopGaps stall;
    // The timer alone, nothing going on: what the machine adds by itself,
    // in spells as long as the rounds below.
    Figures quietStalls;
    for (int spell = 0; spell < rounds; ++spell) {
        stall.start();
        runEventsFor(400ms);
        quietStalls.add(stall.stop());
    }

    // (b) detection on two silent ports, as at start or "Szukaj robota".
    RobotSimulator silent1;
    RobotSimulator silent2;
    setenv("KINETAR_COM1", QFile::encodeName(silent1.devicePath()).constData(), 1);
    setenv("KINETAR_COM2", QFile::encodeName(silent2.devicePath()).constData(), 1);
    double oldDetection = 0;
    {
        // The old way: open, then wait for the "A" on the GUI thread.
        CommPortDriver driver;
        const auto start = Clock::now();
        for (int port = 1; port <= 2; ++port) {
            driver.setComPort(port);
            driver.OpenPort();
            char answer = 0;
            driver.ReadWithTimeout(&answer, 1);
            driver.ClosePort();
        }
        oldDetection = ms(Clock::now() - start) / 2;
    }
    double detectionStall = 0;
    double detectionTime = 0;
    {
        ProgramCore core;
        ProgramWindows windows(core);
        windows.Form1.show();
        runEventsFor(200ms);
        stall.start();
        const auto start = Clock::now();
        core.robot.DetectRobot();
        runUntil([&] { return !core.robot.detecting(); }, 10s);
        detectionTime = ms(Clock::now() - start);
        runEventsFor(50ms);
        detectionStall = stall.stop();
    }

    // (a) and (b): plugged in, answered, unplugged, over and over.
    QTemporaryDir folder;
    const QString link = folder.filePath(QStringLiteral("robot"));
    setenv("KINETAR_COM1", QFile::encodeName(link).constData(), 1);
    setenv("KINETAR_COM2", "/nonexistent/kinetar-com2", 1);
    Figures toFirstReply, replyLatency, reconnectStalls;
    int failed = 0;
    {
        ProgramCore core;
        ProgramWindows windows(core);
        windows.Form1.show();
        core.editor.ScrollBar3.setPosition(300); // a frame to send
        runEventsFor(200ms);
        for (int round = 0; round < rounds; ++round) {
            RobotSimulator robot;
            Clock::time_point replied;
            std::atomic<bool> done { false };
            stall.start();
            const auto plugged = Clock::now();
            std::thread robotSide([&] {
                replied = answerWhenOpened(robot);
                done = true;
            });
            plug(link, robot);
            runUntil([&] { return done.load(); }, 15s);
            robotSide.join();
            if (replied == Clock::time_point {}) {
                ++failed;
                continue;
            }
            toFirstReply.add(ms(replied - plugged));
            // Connected: one more request, for the reference.
            const auto asked = Clock::now();
            robot.send("R");
            QByteArray reply;
            while (reply.size() < 21 && Clock::now() - asked < 5s) {
                QApplication::processEvents(QEventLoop::AllEvents, 1);
                reply += robot.readAvailable(0ms);
            }
            replyLatency.add(ms(Clock::now() - asked));
            robot.hangUp();
            runUntil([&] { return core.robot.state() == RobotLink::State::Unplugged; }, 5s);
            ::unlink(QFile::encodeName(link).constData());
            runEventsFor(300ms); // past the first retry, as a user replugging would be
            reconnectStalls.add(stall.stop());
        }
    }

    // (c) idle: the ports watched, no robot; beside a bare event loop.
    unsetenv("KINETAR_COM1");
    unsetenv("KINETAR_COM2");
    double bareCpu = 0;
    double programCpu = 0;
    {
        const double before = cpuSeconds();
        QTimer::singleShot(idleSeconds * 1000, &app, &QCoreApplication::quit);
        QApplication::exec();
        bareCpu = cpuSeconds() - before;
    }
    {
        ProgramCore core;
        ProgramWindows windows(core);
        windows.Form1.show();
        runEventsFor(500ms);
        const double before = cpuSeconds();
        QTimer::singleShot(idleSeconds * 1000, &app, &QCoreApplication::quit);
        QApplication::exec();
        programCpu = cpuSeconds() - before;
    }

    // (d) the Robot menu's list, as it opens.
    Figures listing;
    qsizetype portsListed = 0;
    for (int i = 0; i < 20; ++i) {
        const auto start = Clock::now();
        portsListed = AvailableSerialPorts().size();
        listing.add(ms(Clock::now() - start));
    }

    std::printf("(a) device appearing -> first reply over %zu rounds: median %.1f ms, max %.1f ms (goal < 1000 ms); "
                "%d rounds without a reply\n"
                "    reference, a request once connected: median %.2f ms, max %.2f ms\n",
        toFirstReply.values.size(), toFirstReply.at(0.5), toFirstReply.max(), failed, replyLatency.at(0.5),
        replyLatency.max());
    std::printf("(b) longest GUI-thread stall: detection on two silent ports %.1f ms (detection took %.0f ms); "
                "a round of plug in, answer, unplug: median %.1f ms, max %.1f ms (goal <= 16 ms)\n"
                "    references: the 1 ms timer with nothing going on, spells of 400 ms: median %.1f ms, max %.1f ms; "
                "the old detection's wait per silent port %.1f ms\n",
        detectionStall, detectionTime, reconnectStalls.at(0.5), reconnectStalls.max(), quietStalls.at(0.5),
        quietStalls.max(), oldDetection);
    std::printf("(c) idle for %d s with the ports watched and no robot: %.3f %% of one core (goal < 0.5 %%); "
                "a bare event loop: %.3f %%\n",
        idleSeconds, 100.0 * programCpu / idleSeconds, 100.0 * bareCpu / idleSeconds);
    std::printf("(d) listing the serial ports (%lld found): median %.2f ms, max %.2f ms\n",
        static_cast<long long>(portsListed), listing.at(0.5), listing.max());
    return 0;
}
