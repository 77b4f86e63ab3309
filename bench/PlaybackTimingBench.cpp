// Plays a 10-second sequence (one move of 200 ticks) in the real playback
// window and prints how the ticks fell: total duration against 10.000 s and
// the tick-to-tick period. Run offscreen:
//   QT_QPA_PLATFORM=offscreen bench_playback
#include "model/Session.h"
#include "playback/Unit4.h"
#include "ui/robot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace {

constexpr int TicksPerRun = 200;
constexpr double TickMs = 50.0;

void playOnce(TForm1& form1, TForm4& form4, int busyMsPerTick)
{
    form1.Button4Click(); // "START"
    std::vector<double> times;
    times.reserve(TicksPerRun);
    QElapsedTimer clock;
    QEventLoop loop;
    const auto tickHandler = form4.Timer1.OnTimer;
    form4.Timer1.OnTimer = [&] {
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        tickHandler();
        if (busyMsPerTick > 0)
            QThread::msleep(static_cast<unsigned long>(busyMsPerTick));
        if (!form4.Timer1.Enabled())
            loop.quit();
    };
    clock.start();
    form4.Button1Click(); // "start"
    loop.exec();
    form4.Timer1.OnTimer = tickHandler;

    std::vector<double> periods;
    for (std::size_t i = 1; i < times.size(); ++i)
        periods.push_back(times[i] - times[i - 1]);
    std::vector<double> sorted = periods;
    std::sort(sorted.begin(), sorted.end());
    const double mean = std::accumulate(periods.begin(), periods.end(), 0.0) / static_cast<double>(periods.size());
    const double p99 = sorted[static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(sorted.size()))) - 1];
    const double total = times.back();
    const double expected = TicksPerRun * TickMs;
    std::printf("work per tick %3d ms: ticks %zu, total %.3f s (%+.2f ms against %.3f s), "
                "period mean %.3f ms (%+.3f %%), p99 %.3f ms, max %.3f ms, min %.3f ms\n",
        busyMsPerTick, times.size(), total / 1000.0, total - expected, expected / 1000.0, mean,
        (mean - TickMs) / TickMs * 100.0, p99, sorted.back(), sorted.front());
}

} // namespace

int main(int argc, char* argv[])
{
    // No robot here: never touch a real port.
    setenv("KINETAR_COM1", "/nonexistent", 1);
    setenv("KINETAR_COM2", "/nonexistent", 1);
    QApplication app(argc, argv);

    Session session;
    TForm1 form1(session);
    TForm4 form4(session, form1);
    form1.Form4 = &form4;
    form1.show();

    // Step 1: every servo to 300 over 10 s (Time 10 = 200 ticks).
    TStep& target = session.table.Steps[1];
    std::fill(std::begin(target.Servo), std::end(target.Servo), std::uint16_t { 300 });
    target.Time = 10;
    session.table.LastStep = 1;

    playOnce(form1, form4, 0);
    playOnce(form1, form4, 20); // a slow tick must not push the later ones back
    return 0;
}
