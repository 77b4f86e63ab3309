// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of one frame through the frame composer (the end stops, the
// hold, the clamp report, then the encoder) beside the encoder alone,
// measured in the same run over the same poses: with the default profile
// (no channel narrowed), with every channel narrowed, and with every pose
// clamped on some channel. The goal is at most 1.2 times the encoder.
//   bench_frame_composer [frames per round (default 2000000)] [rounds (default 5)]
#include "editor/FrameComposer.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Poses over the whole range, the playback's way: each channel on a ramp of its own.
std::vector<ServoPositions> poses()
{
    std::vector<ServoPositions> result(4096);
    for (std::size_t i = 0; i < result.size(); ++i) {
        for (std::size_t k = 0; k < ServoCount; ++k)
            result[i][k] = static_cast<std::uint16_t>((i * (3 + k) + k * 61) % 512);
    }
    return result;
}

// The best of the rounds, in ns a frame.
double nsPerFrame(int frames, int rounds, const std::function<void(const ServoPositions&)>& write)
{
    const std::vector<ServoPositions> all = poses();
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < frames; ++i)
            write(all[static_cast<std::size_t>(i) & (all.size() - 1)]);
        best = std::min(best, static_cast<double>(clock.nsecsElapsed()) / frames);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2'000'000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    CommandFrame encoded;
    const double encoder
        = nsPerFrame(frames, rounds, [&](const ServoPositions& pose) { EncodeFrame(encoded, pose, 0); });

    struct Profile {
        const char* name;
        ServoLimits stops;
    };
    ServoLimits narrowed;
    ServoLimits clamping;
    for (std::size_t k = 0; k < ServoCount; ++k) {
        narrowed.minimum[k] = 1;
        narrowed.maximum[k] = 510;
        clamping.minimum[k] = 100;
        clamping.maximum[k] = 400;
    }
    const Profile profiles[] = {
        { "default profile (no channel narrowed)", {} },
        { "every channel narrowed, seldom clamped", narrowed },
        { "every channel 100-400, most poses clamped", clamping },
    };

    std::printf("frame composer: %d frames a round, best of %d rounds\n", frames, rounds);
    std::printf("  %-44s %8.1f ns a frame (reference)\n", "EncodeFrame alone", encoder);
    int clampReports = 0;
    for (const Profile& profile : profiles) {
        CommandFrame frame;
        FrameComposer composer(frame);
        composer.setEndStops(profile.stops);
        composer.onClampedChanged = [&clampReports](unsigned) { ++clampReports; };
        const double composed = nsPerFrame(
            frames, rounds, [&](const ServoPositions& pose) { composer.write(FrameSource::Playback, pose, 0); });
        std::printf("  %-44s %8.1f ns a frame, %.2f x the encoder\n", profile.name, composed, composed / encoder);
    }
    std::printf("  (clamp reports told: %d)\n", clampReports);
    return EXIT_SUCCESS;
}
