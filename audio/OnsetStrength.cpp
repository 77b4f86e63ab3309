// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/OnsetStrength.h"

#include <algorithm>
#include <cmath>

// Turns a song's samples into the rise of loudness from one step to the next, then finds the
// highest rise near a given time. of() fills the values and their step together, and peakNear()
// relies on that step to turn seconds into indices.
float OnsetStrength::peakNear(double seconds, double reach) const
{
    if (values.empty() || !(step > 0) || !std::isfinite(seconds))
        return 0;
    const double count = static_cast<double>(values.size());
    const double from = std::clamp(std::floor((seconds - reach) / step), 0.0, count);
    // The end is exclusive, hence the 1: with a step of 0.5, 2 s and a reach of 0.5 read values 3
    // to 5.
    const double to = std::clamp(std::ceil((seconds + reach) / step) + 1, 0.0, count);
    float peak = 0;
    for (auto i = static_cast<std::size_t>(from); i < static_cast<std::size_t>(to); ++i)
        peak = std::max(peak, values[i]);
    return peak;
}

OnsetStrength OnsetStrength::of(const std::vector<float>& samples, int sampleRate, int samplesPerStep)
{
    OnsetStrength strength;
    const auto perStep = static_cast<std::size_t>(std::max(1, samplesPerStep));
    strength.step = static_cast<double>(perStep) / std::max(1, sampleRate);
    strength.values.reserve(samples.size() / perStep + 1);
    // Before the song there is silence: its first sound rises from nothing.
    double before = 0;
    for (std::size_t start = 0; start < samples.size(); start += perStep) {
        const std::size_t end = std::min(samples.size(), start + perStep);
        double energy = 0;
        for (std::size_t i = start; i < end; ++i)
            energy += double { samples[i] } * samples[i];
        const double level = std::sqrt(energy / static_cast<double>(end - start));
        // A fall counts as 0: levels 0.2, 0.5, 0.3 give about 0.2, 0.3, 0.
        strength.values.push_back(static_cast<float>(std::max(0.0, level - before)));
        before = level;
    }
    return strength;
}
