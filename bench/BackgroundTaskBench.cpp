// SPDX-License-Identifier: GPL-3.0-or-later
// What one piece of work off the window's thread costs through
// BackgroundTask, beside a reference measured in the same run: a detached
// std::thread that posts its result back with QMetaObject::invokeMethod
// (the plain way, with nothing dropped when the receiver goes). Per task:
// the time the calling thread spends starting it, and the time from the
// start until its result has run on the calling thread, for work that
// returns at once, one task after the other; as medians and 99th
// percentiles over the tasks, the two ways taking turns.
//   bench_background_task [tasks (default 2000)]
#include "model/BackgroundTask.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

struct Times {
    std::vector<double> startMicros;
    std::vector<double> roundTripMicros;
};

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())))];
}

void print(const char* name, const Times& times)
{
    std::printf("%-22s start: median %6.1f us, p99 %6.1f us; until delivered: median %6.1f us, p99 %6.1f us\n", name,
        percentile(times.startMicros, 0.5), percentile(times.startMicros, 0.99), percentile(times.roundTripMicros, 0.5),
        percentile(times.roundTripMicros, 0.99));
}

template <typename Start> void measureOne(Times& times, Start start)
{
    bool delivered = false;
    QElapsedTimer clock;
    clock.start();
    start(delivered);
    times.startMicros.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
    while (!delivered)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    times.roundTripMicros.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int tasks = std::max(10, argc > 1 ? std::atoi(argv[1]) : 2000);
    QObject context;
    Times ours;
    Times reference;
    std::vector<BackgroundTask> held;
    for (int i = 0; i < tasks; ++i) {
        measureOne(ours, [&](bool& delivered) {
            BackgroundTask::start(
                "kinetar-bench", &context, [](int n) { return n + 1; },
                [&delivered](BackgroundTask::Result<int> r) { delivered = r.get() > 0; }, i)
                .release();
        });
        measureOne(reference, [&](bool& delivered) {
            std::thread([receiver = QPointer<QObject>(&context), &delivered, i] {
                const int n = i + 1;
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [receiver, &delivered, n] {
                        if (receiver)
                            delivered = n > 0;
                    },
                    Qt::QueuedConnection);
            }).detach();
        });
    }
    std::printf("%d tasks each way\n", tasks);
    print("BackgroundTask:", ours);
    print("std::thread + invoke:", reference);
    std::printf("ratio of medians: start %.2f, until delivered %.2f\n",
        percentile(ours.startMicros, 0.5) / percentile(reference.startMicros, 0.5),
        percentile(ours.roundTripMicros, 0.5) / percentile(reference.roundTripMicros, 0.5));
    return 0;
}
