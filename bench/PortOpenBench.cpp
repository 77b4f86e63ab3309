// SPDX-License-Identifier: GPL-3.0-or-later
// What looking at a port before opening it costs (its name followed by hand,
// its driver's kind, every process's terminal), beside a plain open and close
// of the same pseudo-terminal and beside the whole SerialPortHandle open and
// close, measured in the same run. All of it runs off the window's thread.
#include "RobotSimulator.h"
#include "link/SerialPortHandle.h"
#include "link/TerminalDevice.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

struct Spread {
    double median;
    double max;
};

Spread measure(int rounds, const std::function<void()>& work)
{
    std::vector<double> millis;
    millis.reserve(static_cast<std::size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(millis.begin(), millis.end());
    return { millis[millis.size() / 2], millis.back() };
}

} // namespace

int main()
{
    constexpr int Rounds = 200;
    RobotSimulator robot;
    const QByteArray device = QFile::encodeName(robot.devicePath());
    const int processes
        = static_cast<int>(QDir(QStringLiteral("/proc")).entryList({ QStringLiteral("[1-9]*") }, QDir::Dirs).size());

    const Spread plain = measure(Rounds, [&] {
        const int fd = ::open(device.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    });
    const Spread look = measure(Rounds, [&] { (void)TerminalDevice::examine(robot.devicePath()); });
    const Spread whole = measure(Rounds, [&] { SerialPortHandle::open(robot.devicePath()).close(); });
    robot.waitForHangUp(std::chrono::seconds(5));

    std::printf("looking at a port before opening it, %d rounds, %d processes on the machine:\n", Rounds, processes);
    std::printf(
        "  reference, plain open and close of the terminal: median %.3f ms, max %.3f ms\n", plain.median, plain.max);
    std::printf("  the look (name, driver, every process's terminal): median %.3f ms, max %.3f ms (%.1fx)\n",
        look.median, look.max, look.median / plain.median);
    std::printf("  the whole port open and close (look, lock, settings, settings back): median %.3f ms, max %.3f ms\n",
        whole.median, whole.max);
    return 0;
}
