// SPDX-License-Identifier: GPL-3.0-or-later
// CPU used by the program while idle with the robot's port open: the poll
// looks every 50 ms and finds nothing.
//   bench_idle_cpu [seconds (default 10)]
#include "BenchSupport.h"

#include <QTimer>

#include <sys/resource.h>

namespace {

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    ProgramWithRobot program;
    program.form->show();
    QApplication::processEvents();

    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    double cpu = 0;
    double wall = 0;
    bool stillOpen = false;
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &app, [&] {
        cpu = cpuSeconds() - cpuStart;
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        stillOpen = program.core.robot.CommPortDriver1.Connected();
        QCoreApplication::quit(); // closes the window and with it the port
    });
    QApplication::exec();
    std::printf("idle with the port open for %.1f s: %.3f s of CPU, %.3f %% of one core (goal < 1 %%); port %s\n", wall,
        cpu, 100.0 * cpu / wall, stillOpen ? "still open" : "CLOSED");
    return 0;
}
