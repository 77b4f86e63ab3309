// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <vector>

// The lowest and highest sample of each bucket of samples in a row: what a
// waveform draws at one pixel, whatever the zoom, without the samples.
namespace WaveformEnvelope {

struct Bucket {
    float low = 0;
    float high = 0;
    bool operator==(const Bucket&) const = default;
};

// One bucket for every `samplesPerBucket` samples, the last one for what is
// left; none for no samples or buckets of no samples.
std::vector<Bucket> of(const std::vector<float>& samples, std::size_t samplesPerBucket);

} // namespace WaveformEnvelope
