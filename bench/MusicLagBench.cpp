// SPDX-License-Identifier: GPL-3.0-or-later
// The song heard against the robot's frames, through a sound server of the
// bench's own (PulseAudio, its sink playing into a FIFO on the steady
// clock, read as it comes), the robot (the simulator on a pseudo-terminal)
// asking all the time.
//  1. A rehearsal of a click song (a click on every beat at 80 beats a
//     minute, a tick of 75 ms), a step's pose reached every fourth beat:
//     the lag from each click heard to the frame that brought that beat's
//     pose, its largest, median and smallest, and its trend over the run
//     (least squares, and the first minute's median beside the last's),
//     beside the tick's length; and each click against the moment its
//     tick was played.
//  2. The robot's wait for its reply (requests after pauses of up to 10 ms,
//     so that they fall all over the program's 50 ms poll) while the same
//     rehearsal plays the song, beside the same rehearsal without it, in
//     turns so that the machine's other load falls on both alike.
//   bench_music_lag [seconds of the rehearsal (default 180)] [turns of 15 s (default 4)]
#include "BenchMeasures.h"
#include "editor/MusicPlayback.h"
#include "editor/ProgramCore.h"
#include "editor/SongCompanion.h"
#include "model/SequenceFile.h"
#include "support/ListeningRobot.h"
#include "support/PipeSinkServer.h"
#include "support/PosesOnTheBeats.h"
#include "support/SyntheticSong.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double Bpm = 80;
constexpr double Beat = 60.0 / Bpm;

void printSpread(const char* name, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.empty()) {
        std::printf("  %-44s none\n", name);
        return;
    }
    std::printf("  %-44s %4zu: max %6.1f ms, median %6.1f ms, min %6.1f ms\n", name, values.size(),
        values.back() * 1000, percentile(values, 0.5) * 1000, values.front() * 1000);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(10.0, std::atof(argv[1])) : 180.0;
    const int turns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;

    PipeSinkServer server;
    if (!server.why().isEmpty()) {
        std::fprintf(stderr, "no sound server: %s\n", qPrintable(server.why()));
        return 1;
    }
    RobotSimulator robot;
    setenv("KINETAR_COM1", robot.devicePath().toLocal8Bit().constData(), 1);
    setenv("KINETAR_COM2", "/nonexistent/kinetar-com2", 1);
    ProgramCore core;
    std::thread greeter([&robot] { robot.announce(std::chrono::seconds(10)); });
    core.FormCreate();
    while (core.robot.detecting())
        runLoopFor(std::chrono::milliseconds(10));
    greeter.join();
    if (!core.robot.CommPortDriver1.Connected()) {
        std::fprintf(stderr, "robot not found\n");
        return 1;
    }

    QTemporaryDir folder;
    core.music.setModulePath(QStringLiteral(KINETAR_AUDIO_MODULE));
    core.rehearsal.setLimits(ServoLimits {});
    // A pose every four beats, for the rehearsal's length.
    const StepTable table = posesOnTheBeats(std::max(2, static_cast<int>(seconds / (4 * Beat))));
    const QString sequence = folder.filePath(QStringLiteral("klik.seq"));
    SequenceFile::save(sequence, table);
    const QString song = folder.filePath(QStringLiteral("klik.wav"));
    const double songSeconds = seconds + 20;
    SyntheticSong::writeWav(
        song, SyntheticSong::clicks(Bpm, songSeconds, PipeSinkServer::Rate), PipeSinkServer::Rate, 1);
    SongCompanion companion;
    companion.audio = QStringLiteral("klik.wav");
    companion.tempoBpm = Bpm;
    companion.unit = StepUnit::Beat;
    companion.write(SongCompanion::pathBeside(sequence));
    core.editor.LoadFile(sequence);
    core.music.openBeside(sequence);
    while (core.music.isLoading())
        runLoopFor(std::chrono::milliseconds(50));
    if (core.music.fileName() != song) {
        std::fprintf(stderr, "the song was not opened\n");
        return 1;
    }

    // 1. The lags over the whole rehearsal.
    struct Key {
        int a;
        std::int64_t tick;
    };
    std::vector<Key> keys;
    for (int step = 1; step <= table.LastStep; ++step) {
        const auto a = static_cast<int>(table.Steps[static_cast<std::size_t>(step)].Servo[0]);
        const std::optional<Trajectory::Move> move = core.rehearsal.run().moveInto(step);
        if (move && a != static_cast<int>(table.Steps[static_cast<std::size_t>(step - 1)].Servo[0]))
            keys.push_back({ a, move->start + move->ticks });
    }
    std::vector<std::pair<std::int64_t, Clock::time_point>> played;
    QObject::connect(
        &core.transport, &Transport::ticked, [&](Transport::Tick tick) { played.emplace_back(tick, Clock::now()); });
    std::vector<ListeningRobot::Frame> frames;
    {
        ListeningRobot listening(robot);
        runLoopFor(std::chrono::milliseconds(300));
        core.rehearsal.playFrom(0);
        const double tickSeconds = std::chrono::duration<double>(core.transport.tickLength()).count();
        while (core.rehearsal.isRunning())
            runLoopFor(std::chrono::milliseconds(200));
        runLoopFor(std::chrono::milliseconds(300));
        frames = listening.stop();

        const std::vector<Clock::time_point> heard = server.clicksHeard();
        const auto tickTime = [&](std::int64_t tick) -> std::optional<Clock::time_point> {
            for (const auto& [t, at] : played)
                if (t == tick)
                    return at;
            return std::nullopt;
        };
        const auto nearestClick = [&](Clock::time_point at) {
            return *std::min_element(heard.begin(), heard.end(),
                [&](auto l, auto r) { return std::abs(secondsBetween(l, at)) < std::abs(secondsBetween(r, at)); });
        };
        std::vector<double> lags, when, againstTicks;
        std::size_t next = 0;
        int unheard = 0;
        for (const Key& key : keys) {
            while (next < frames.size() && frames[next].channelA != key.a)
                ++next;
            if (next == frames.size() || heard.empty())
                break;
            const Clock::time_point click = nearestClick(frames[next].came);
            if (std::abs(secondsBetween(click, frames[next].came)) > Beat / 2) {
                ++unheard;
                continue;
            }
            lags.push_back(secondsBetween(click, frames[next].came));
            when.push_back(secondsBetween(heard.front(), click));
            if (const auto at = tickTime(key.tick))
                againstTicks.push_back(secondsBetween(*at, click));
        }
        // Every beat's tick against the click heard nearest to it.
        std::vector<double> beatsAgainstTicks;
        std::vector<std::pair<double, double>> worst; // |click - tick|, seconds into the rehearsal
        int unheardBeats = 0;
        for (const auto& [tick, at] : played) {
            const double songAt = core.musicPlayback.songSecondsOf(tick);
            if (std::abs(songAt / Beat - std::round(songAt / Beat)) > 1e-6 || heard.empty())
                continue;
            const double offset = secondsBetween(at, nearestClick(at));
            // The last beat's click is cut short by the stop that comes with its tick.
            if (std::abs(offset) > Beat / 2) {
                ++unheardBeats;
                continue;
            }
            beatsAgainstTicks.push_back(offset);
            worst.emplace_back(offset, secondsBetween(played.front().second, at));
        }
        std::sort(worst.begin(), worst.end(), [](auto l, auto r) { return std::abs(l.first) > std::abs(r.first); });
        double slope = 0;
        if (lags.size() > 2) {
            const double n = static_cast<double>(lags.size());
            double sx = 0, sy = 0, sxx = 0, sxy = 0;
            for (std::size_t i = 0; i < lags.size(); ++i) {
                sx += when[i];
                sy += lags[i];
                sxx += when[i] * when[i];
                sxy += when[i] * lags[i];
            }
            slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        }
        const auto medianOfSpan = [&](double from, double to) {
            std::vector<double> span;
            for (std::size_t i = 0; i < lags.size(); ++i)
                if (when[i] >= from && when[i] < to)
                    span.push_back(lags[i]);
            std::sort(span.begin(), span.end());
            return percentile(span, 0.5) * 1000;
        };
        std::printf("music against the robot's frames over a %.0f s rehearsal (goal: every lag within a tick, no "
                    "growing drift):\n",
            seconds);
        std::printf("  %-44s %6.1f ms (reference)\n", "tick length:", tickSeconds * 1000);
        std::printf("  %-44s %6.1f ms\n", "sink FIFO's pieces late after due, p99:", server.lateSeconds() * 1000);
        printSpread("frame bringing a beat's pose - its click:", lags);
        printSpread("click - its pose's tick played:", againstTicks);
        printSpread("click nearest a beat's tick - the tick:", beatsAgainstTicks);
        std::printf("  %-44s %+6.2f ms a minute; first minute's median %.1f ms, last minute's %.1f ms\n",
            "trend of the lag:", slope * 60'000, medianOfSpan(0, 60),
            medianOfSpan(when.empty() ? 0 : when.back() - 60, 1e9));
        std::printf("  %-44s %d of %zu poses, %d of %zu beats\n", "no click within half a beat:", unheard, keys.size(),
            unheardBeats, beatsAgainstTicks.size() + static_cast<std::size_t>(unheardBeats));
        std::printf("  %-44s", "the beats heard furthest from their ticks:");
        for (std::size_t i = 0; i < std::min<std::size_t>(5, worst.size()); ++i)
            std::printf(" %+.1f ms at %.1f s", worst[i].first * 1000, worst[i].second);
        std::printf("\n");
    }

    // 2. The robot's waits with the song and without it, in turns.
    std::vector<double> withMusic, quiet;
    for (int turn = 0; turn < 2 * turns; ++turn) {
        const bool music = turn % 2 == 0;
        // The program's own player for the song, or none.
        core.musicPlayback.setPlayerFactory(
            music ? MusicPlayback::PlayerFactory() : [](const QString&) { return nullptr; });
        ListeningRobot listening(robot, 10);
        core.rehearsal.playFrom(0);
        runLoopFor(std::chrono::milliseconds(15'000));
        core.rehearsal.stop();
        for (const ListeningRobot::Frame& frame : listening.stop())
            (music ? withMusic : quiet).push_back(std::chrono::duration<double>(frame.waited).count());
    }
    std::sort(withMusic.begin(), withMusic.end());
    std::sort(quiet.begin(), quiet.end());
    std::printf("the robot's wait for its reply during the rehearsal (goal: p99 with the song <= 1.05 x without):\n");
    std::printf("  %-30s %5zu requests: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
        "without the song (reference):", quiet.size(), percentile(quiet, 0.5) * 1000, percentile(quiet, 0.99) * 1000,
        quiet.empty() ? 0 : quiet.back() * 1000);
    std::printf("  %-30s %5zu requests: p50 %.2f ms, p99 %.2f ms, max %.2f ms; p99 %.3f x\n",
        "with the song heard:", withMusic.size(), percentile(withMusic, 0.5) * 1000, percentile(withMusic, 0.99) * 1000,
        withMusic.empty() ? 0 : withMusic.back() * 1000,
        percentile(quiet, 0.99) > 0 ? percentile(withMusic, 0.99) / percentile(quiet, 0.99) : 0.0);
    return 0;
}
