// SPDX-License-Identifier: GPL-3.0-or-later
// Reply latency over a pseudo-terminal: from the robot's request byte to the
// last byte of the frame that answers it. Requests come at random moments, so
// they fall evenly over the 50 ms poll period.
//   bench_reply_latency [requests (default 600)]
#include "BenchSupport.h"

#include <QTimer>

#include <algorithm>
#include <random>
#include <vector>

int main(int argc, char** argv)
{
    using Clock = std::chrono::steady_clock;
    using namespace std::chrono_literals;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int requests = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;

    ProgramWithRobot program;
    program.core.editor.ScrollBar3.setPosition(300); // a frame to send

    std::vector<double> latencies; // milliseconds
    int badReplies = 0;
    std::thread robotSide([&] {
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> pause(0, 60);
        for (int i = 0; i < requests; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
            const auto sent = Clock::now();
            program.robot.send("R");
            QByteArray reply;
            while (reply.size() < 21 && Clock::now() - sent < 2s)
                reply += program.robot.readAvailable(100ms);
            const auto done = Clock::now();
            if (reply.size() != 21)
                ++badReplies;
            latencies.push_back(std::chrono::duration<double, std::milli>(done - sent).count());
        }
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    QApplication::exec();
    robotSide.join();

    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double fraction) {
        return latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(fraction * latencies.size()))];
    };
    std::printf("reply latency over %zu requests: p50 %.2f ms, p99 %.2f ms, max %.2f ms, min %.2f ms; "
                "%d replies not 21 bytes (goal: p99 <= 52 ms)\n",
        latencies.size(), at(0.50), at(0.99), latencies.back(), latencies.front(), badReplies);
    return 0;
}
