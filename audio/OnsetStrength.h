// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

// How strongly a note or a drum starts at each moment of a song, one value
// every `step` seconds from the start: the rise of the sound's level over
// the step before. Beats are where it peaks; an accented beat peaks higher.
// Unlike a spectral detection function it needs no frames before it, so
// a beat at the song's very first sample shows as well as any other.
struct OnsetStrength {
    std::vector<float> values;
    double step = 0.01;

    // The samples' strength, `samplesPerStep` samples a value (at least 1).
    static OnsetStrength of(const std::vector<float>& samples, int sampleRate, int samplesPerStep);

    // The highest value within `reach` seconds of `seconds`; 0 outside the song.
    float peakNear(double seconds, double reach) const;
};
