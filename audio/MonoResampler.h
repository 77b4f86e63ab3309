// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <vector>

// A song's samples as they come from the decoder (interleaved channels at
// the file's rate) mixed to one channel at DecodedSong::SampleRate, buffer
// by buffer. What the beats and a waveform need: the level over time, the
// onsets in place to a sample. So a box filter as wide as the rate's ratio
// stands against aliasing, and the samples between are interpolated
// linearly. Done here rather than by GStreamer's converter, which took
// five times as long as the decoding of a WAV file itself.
class MonoResampler {
public:
    // `rate`: the decoder's samples a second (at least 1).
    explicit MonoResampler(int rate);

    int rate() const { return m_rate; }

    // `frames` frames of `channels` interleaved samples each.
    void push(const float* samples, std::size_t frames, int channels, std::vector<float>& out);

private:
    int m_rate;
    double m_step; // input samples per output sample
    std::size_t m_width; // of the box filter
    std::vector<float> m_window; // the box filter's last inputs, as a ring
    std::size_t m_windowAt = 0;
    double m_windowSum = 0;
    double m_next; // the next output's place, in input samples from the first
    double m_seen = 0; // input samples so far
    float m_previous = 0; // the filtered sample before the next one
};
