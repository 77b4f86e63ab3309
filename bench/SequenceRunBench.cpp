// SPDX-License-Identifier: GPL-3.0-or-later
// The run of a full table (1024 steps of time 255: about 2.6 million ticks),
// worked out once for all its readers, beside the three runs the view, the
// rehearsal and the export kept of their own before, measured in the same
// run:
// - after a load: the run brought up to date and read by the curves, the
//   list, the rehearsal and the export (one run), beside two runs of their
//   own following the document and the export's own count of the ticks;
// - after an edit of a step in the middle: the same readers;
// - the longest the window's thread is kept from its events while a load
//   is read, beside the longest gap of the same timer with nothing to do.
// Run: bench_sequence_run
#include "BenchMeasures.h"
#include "editor/SequenceDocument.h"
#include "editor/SequenceRun.h"
#include "model/RunError.h"
#include "playback/PlaybackEngine.h"
#include "playback/Trajectory.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <span>
#include <vector>

namespace {

constexpr int Runs = 15;

double median(const std::function<void()>& work, const std::function<void()>& prepare)
{
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        prepare();
        times.push_back(millisOf(work));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// How the export counted the run's ticks on its own before: a fresh engine
// from the set-up, each move's middle stepped over after its first tick.
std::int64_t exportsOwnCount(const StepTable& table)
{
    PlaybackState state;
    bool didSend = false;
    bool timerOff = false;
    PlaybackEngine engine(table, state,
        PlaybackOutputs { [](std::int32_t) {}, [] {}, [&](bool enabled) { timerOff = timerOff || !enabled; },
            [&](const ServoPositions&) { didSend = true; } });
    if (table.LastStep == 0)
        return 0;
    try {
        engine.PlaybackSetup(false);
    } catch (const RunError&) {
    }
    std::int64_t count = 0;
    for (;;) {
        const std::int32_t step = state.PlayStep;
        didSend = false;
        timerOff = false;
        try {
            engine.PlaybackTick();
        } catch (const RunError&) {
        }
        if (!didSend && timerOff)
            return count;
        ++count;
        if (timerOff)
            return count;
        if (state.PlayStep != step)
            continue;
        const std::int64_t left = std::int64_t { state.PlayTicks } - state.PlayTick;
        if (left > 2) {
            state.PlayTick = static_cast<std::int32_t>(state.PlayTick + (left - 2));
            count += left - 2;
        }
    }
}

// What the readers ask of a run after a change: its length and the moves
// into the steps (the list), the extremes of its columns (the curves), where
// the rehearsal's range begins.
std::int64_t readAsTheViewAndTheRehearsal(Trajectory& run)
{
    const std::int64_t ticks = run.tickCount();
    std::vector<Trajectory::Stretch> columns;
    for (std::int64_t column = 0; column < 1200; ++column)
        columns.push_back({ column * ticks / 1200 + 1, (column + 1) * ticks / 1200 });
    run.extremesOf(columns);
    for (int step = 1; step < 40; ++step)
        run.moveInto(step);
    return ticks + run.moveInto(512)->start;
}

struct Readers {
    // Before: the view's and the rehearsal's runs, each following the
    // document, and the export's own count.
    explicit Readers(SequenceDocument& document)
        : view(document)
        , rehearsal(document)
        , shared(document)
    {
    }
    SequenceRun view;
    SequenceRun rehearsal;
    SequenceRun shared;

    double before()
    {
        return millisOf([&] {
            readAsTheViewAndTheRehearsal(view.trajectory());
            readAsTheViewAndTheRehearsal(rehearsal.trajectory());
            exportsOwnCount(view.trajectory().table());
        });
    }
    double now()
    {
        return millisOf([&] {
            readAsTheViewAndTheRehearsal(shared.trajectory());
            readAsTheViewAndTheRehearsal(shared.trajectory());
            shared.trajectory().tickCount(); // the export's count
        });
    }
};

// The longest gap between the ticks of a 1 ms timer over `spell`, with
// `work` run once on the loop in the middle of it.
double longestGap(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    std::int64_t last = 0;
    double longest = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const std::int64_t now = clock.nsecsElapsed();
        longest = std::max(longest, static_cast<double>(now - last) / 1e6);
        last = now;
    });
    timer.start(1);
    if (work)
        QTimer::singleShot(100, work);
    last = clock.nsecsElapsed();
    runLoopFor(std::chrono::milliseconds(250));
    return longest;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const StepTable full = fullWaveTable();
    const std::span<const TStep> steps(full.Steps.data(), static_cast<std::size_t>(full.LastStep) + 1);
    TStep edited = full.Steps[512];
    std::printf("The run of a full table (1024 steps of time 255), median of %d:\n", Runs);

    {
        // Each load is a fresh document: every run is worked out whole.
        std::vector<double> before;
        std::vector<double> now;
        for (int run = 0; run < Runs; ++run) {
            SequenceDocument document;
            Readers readers(document);
            document.take(steps);
            before.push_back(readers.before());
            now.push_back(readers.now());
        }
        std::sort(before.begin(), before.end());
        std::sort(now.begin(), now.end());
        std::printf("  after a load:   one run for every reader %.2f ms; before, runs of their own %.2f ms\n",
            now[now.size() / 2], before[before.size() / 2]);
    }
    {
        SequenceDocument document;
        Readers readers(document);
        document.take(steps);
        readers.before();
        readers.now();
        int flip = 0;
        const auto edit = [&] {
            edited.Servo[0] = static_cast<std::uint16_t>(100 + (++flip % 2) * 50);
            document.replaceStep(512, edited);
        };
        const double before = median([&] { readers.before(); }, edit);
        const double now = median([&] { readers.now(); }, edit);
        std::printf(
            "  after an edit of step 512: one run for every reader %.2f ms; before, runs of their own %.2f ms\n", now,
            before);
        std::printf("  engine ticks the shared run's last update ran: %lld\n",
            static_cast<long long>(readers.shared.trajectory().ticksRunByLastUpdate()));
    }
    {
        const double idle = longestGap({});
        SequenceDocument document;
        SequenceRun run(document);
        const double loaded = longestGap([&] {
            document.take(steps);
            readAsTheViewAndTheRehearsal(run.trajectory());
        });
        std::printf(
            "  the window's thread, longest gap of a 1 ms timer: a load read by the view %.2f ms; idle %.2f ms\n",
            loaded, idle);
    }
    return 0;
}
