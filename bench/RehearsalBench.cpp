// SPDX-License-Identifier: GPL-3.0-or-later
// Rehearsal timing and scrub latency, each beside its reference in the same run:
//  - a 200-tick rehearsal at 100 % and at 25 %: total duration against 200
//    ticks of 50 or 200 ms, beside the tick timer alone ticking 200 times;
//  - a scrub: from the playhead's move to the first reply the robot gets
//    carrying the new pose, beside the port's poll period (50 ms), with our
//    robot on a pseudo-terminal asking every 20 ms.
// Run offscreen:  QT_QPA_PLATFORM=offscreen bench_rehearsal
#include "BenchSupport.h"
#include "editor/Rehearsal.h"

#include <QEventLoop>

#include <cmath>
#include <cstdio>

namespace {

constexpr int Ticks = 200;

double timerAlone(int intervalMs)
{
    TickTimer timer(intervalMs);
    QEventLoop loop;
    QElapsedTimer clock;
    int count = 0;
    double last = 0;
    timer.OnTimer = [&] {
        last = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        if (++count == Ticks) {
            timer.setEnabled(false);
            loop.quit();
        }
    };
    clock.start();
    timer.setEnabled(true);
    loop.exec();
    return last - Ticks * intervalMs;
}

double rehearsalRun(ProgramCore& core, int speed)
{
    Rehearsal& rehearsal = core.rehearsal;
    rehearsal.setSpeed(speed);
    QEventLoop loop;
    QElapsedTimer clock;
    double last = 0;
    int count = 0;
    const auto connection = QObject::connect(&rehearsal, &Rehearsal::poseSent, [&] {
        last = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        ++count;
    });
    const auto stopped = QObject::connect(&rehearsal, &Rehearsal::runningChanged, [&](bool running) {
        if (!running)
            loop.quit();
    });
    core.frame.OutFrame.clear(); // no ramp before the first pose
    clock.start();
    rehearsal.playFrom(0);
    loop.exec();
    QObject::disconnect(connection);
    QObject::disconnect(stopped);
    if (count != Ticks)
        std::printf("  (rehearsal sent %d poses, not %d)\n", count, Ticks);
    return last - Ticks * rehearsal.tickMs();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ProgramWithRobot program;
    ProgramCore& core = program.core;
    SequenceEditor& editor = core.editor;

    // One move of 200 ticks: every servo from 0 to 400 over 10 s.
    editor.Button2Click();
    for (SliderValue* servo : editor.servoSliders())
        servo->setPosition(400);
    editor.ScrollBar2.setPosition(10);
    editor.Button2Click();
    editor.button3Click();
    ServoLimits limits;
    limits.maxChange = ServoLimits::LargestChange; // scrub jumps go straight out
    core.rehearsal.setLimits(limits);

    std::printf("200 ticks, total error against the ideal duration:\n");
    for (const int speed : { 100, 25 }) {
        const int interval = 50 * 100 / speed;
        const double reference = timerAlone(interval);
        const double ours = rehearsalRun(core, speed);
        std::printf("  %3d %% (%3d ms a tick): tick timer alone %+.3f ms, rehearsal %+.3f ms\n", speed, interval,
            reference, ours);
    }

    // The robot asks every 20 ms and keeps what each reply carried and when.
    using Clock = std::chrono::steady_clock;
    struct Reply {
        Clock::time_point at;
        QByteArray bytes;
    };
    std::mutex lock;
    std::vector<Reply> replies;
    std::atomic<bool> stop { false };
    std::thread robot([&] {
        using namespace std::chrono_literals;
        while (!stop) {
            std::this_thread::sleep_for(20ms);
            program.robot.send("R");
            QByteArray reply;
            const auto sent = Clock::now();
            while (reply.size() < FrameLength && Clock::now() - sent < 2s)
                reply += program.robot.readAvailable(100ms);
            const std::lock_guard<std::mutex> hold(lock);
            replies.push_back({ Clock::now(), reply });
        }
    });

    std::vector<double> latencies;
    for (int round = 0; round < 40; ++round) {
        const std::int64_t tick = 5 + (round * 37) % 190;
        runEventsFor(std::chrono::milliseconds(37));
        const auto moved = Clock::now();
        core.rehearsal.scrubTo(tick);
        const QByteArray expected = core.frame.OutFrame;
        const auto deadline = moved + std::chrono::seconds(2);
        std::optional<double> latency;
        while (!latency && Clock::now() < deadline) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            const std::lock_guard<std::mutex> hold(lock);
            for (const Reply& reply : replies) {
                if (reply.at > moved && reply.bytes == expected) {
                    latency = std::chrono::duration<double, std::milli>(reply.at - moved).count();
                    break;
                }
            }
        }
        core.rehearsal.endScrub();
        if (latency)
            latencies.push_back(*latency);
    }
    stop = true;
    runEventsFor(std::chrono::milliseconds(200));
    robot.join();

    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty()) {
        std::printf("scrub: no reply carried the scrubbed pose\n");
        return 1;
    }
    const auto at
        = [&](double q) { return latencies[static_cast<std::size_t>(q * static_cast<double>(latencies.size() - 1))]; };
    std::printf("scrub to the robot's next reply carrying it (%zu scrubs, robot asking every 20 ms): median %.1f ms, "
                "p90 %.1f ms, max %.1f ms; the port's poll period: 50 ms\n",
        latencies.size(), at(0.5), at(0.9), latencies.back());
    return 0;
}
