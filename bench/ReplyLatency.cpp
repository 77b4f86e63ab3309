// SPDX-License-Identifier: GPL-3.0-or-later
// Reply latency over a pseudo-terminal: from the robot's request byte to the
// last byte of the frame that answers it. Requests come at random moments, so
// they fall evenly over the 50 ms poll period. Two spells in one run: the
// window's thread quiet (the reference), then the window's thread stalled
// for 2 s at a time inside a handler, as a clipboard owner that never
// answers stalls it, with 50 ms of event loop between the stalls; meanwhile
// the sliders' frame changes whenever the loop runs.
//   bench_reply_latency [requests per spell (default 300)]
#include "BenchMeasures.h"
#include "BenchSupport.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <random>
#include <vector>

namespace {

struct Spell {
    std::vector<double> latencies; // milliseconds
    int badReplies = 0;
};

void print(const char* name, Spell& spell)
{
    std::vector<double>& latencies = spell.latencies;
    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty())
        return;
    std::printf("  %-38s %4zu requests: p50 %.2f ms, p99 %.2f ms, max %.2f ms, min %.2f ms; %d replies not 21 bytes\n",
        name, latencies.size(), percentile(latencies, 0.50), percentile(latencies, 0.99), latencies.back(),
        latencies.front(), spell.badReplies);
}

} // namespace

int main(int argc, char** argv)
{
    using Clock = std::chrono::steady_clock;
    using namespace std::chrono_literals;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int requests = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;

    ProgramWithRobot program;
    program.core.editor.ScrollBar3.setPosition(300); // a frame to send

    enum Phase { Quiet, Stalled, Done };
    std::atomic<int> phase { Quiet };
    Spell spells[2];
    std::thread robotSide([&] {
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> pause(0, 60);
        for (int i = 0; i < 2 * requests; ++i) {
            if (i == requests)
                phase = Stalled;
            Spell& spell = spells[i < requests ? Quiet : Stalled];
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
            const auto sent = Clock::now();
            program.robot.send("R");
            QByteArray reply;
            while (reply.size() < 21 && Clock::now() - sent < 5s)
                reply += program.robot.readAvailable(100ms);
            const auto done = Clock::now();
            if (reply.size() != 21)
                ++spell.badReplies;
            spell.latencies.push_back(std::chrono::duration<double, std::milli>(done - sent).count());
        }
        phase = Done;
    });

    // The window's thread: the sliders move on every turn of its loop; once
    // the second spell begins, a handler stalls it for 2 s at a time.
    int stalls = 0;
    int position = 0;
    QTimer turn;
    turn.setInterval(50);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        position = (position + 1) % 512;
        program.core.editor.ScrollBar3.setPosition(position);
        if (phase == Stalled) {
            std::this_thread::sleep_for(2s);
            ++stalls;
        } else if (phase == Done) {
            QCoreApplication::quit();
        }
    });
    turn.start();
    QApplication::exec();
    robotSide.join();

    std::printf("reply latency (goal: p99 <= 52 ms in both spells):\n");
    print("window's thread quiet (reference):", spells[Quiet]);
    char stalled[64];
    std::snprintf(stalled, sizeof stalled, "window's thread stalled (%d x 2 s):", stalls);
    print(stalled, spells[Stalled]);
    return 0;
}
