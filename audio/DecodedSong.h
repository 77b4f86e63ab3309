// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

// A song as the beat tracker and the waveform take it: one channel (the
// channels mixed), at one rate whatever the file's.
struct DecodedSong {
    // Enough for the beats' onsets (up to 11 kHz) and half the memory of 44.1 kHz.
    static constexpr int SampleRate = 22050;
    // Longer songs are refused: their samples alone would take hundreds of megabytes.
    static constexpr double LongestSeconds = 30 * 60;

    std::vector<float> samples;

    double duration() const { return static_cast<double>(samples.size()) / SampleRate; }
};
