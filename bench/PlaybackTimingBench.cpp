// SPDX-License-Identifier: GPL-3.0-or-later
// Plays a 10-second sequence (one move of 200 ticks) in the real playback
// window and prints how the ticks fell: total duration against 10.000 s and
// the tick-to-tick period. Run offscreen:
//   QT_QPA_PLATFORM=offscreen bench_playback
#include "editor/ProgramCore.h"
#include "ui/ProgramWindows.h"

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

void playOnce(ProgramCore& core, TForm1& form1, int busyMsPerTick)
{
    PlaybackControl& playback = core.playback;
    form1.Button4Click(); // "START"
    std::vector<double> times;
    times.reserve(TicksPerRun);
    QElapsedTimer clock;
    QEventLoop loop;
    const auto tickHandler = playback.Timer1.OnTimer;
    playback.Timer1.OnTimer = [&] {
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        tickHandler();
        if (busyMsPerTick > 0)
            QThread::msleep(static_cast<unsigned long>(busyMsPerTick));
        if (!playback.Timer1.Enabled())
            loop.quit();
    };
    clock.start();
    playback.Button1Click(); // "start"
    loop.exec();
    playback.Timer1.OnTimer = tickHandler;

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

    ProgramCore core;
    ProgramWindows windows(core);
    windows.Form1.show();

    // Step 1: every servo to 300 over 10 s (Time 10 = 200 ticks), recorded
    // as a user would: step 0 at zero, then the pose with time 10.
    SequenceEditor& editor = core.editor;
    editor.Button2Click();
    for (SliderValue* servo : editor.servoSliders())
        servo->setPosition(300);
    editor.ScrollBar2.setPosition(10);
    editor.Button2Click();
    editor.button3Click(); // LastStep 1: the one move

    playOnce(core, windows.Form1, 0);
    playOnce(core, windows.Form1, 20); // a slow tick must not push the later ones back
    return 0;
}
