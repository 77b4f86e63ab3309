// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/WaveformEnvelope.h"

#include <algorithm>

namespace WaveformEnvelope {

std::vector<Bucket> of(const std::vector<float>& samples, std::size_t samplesPerBucket)
{
    std::vector<Bucket> buckets;
    // With a bucket size of 0 the loop below would never advance.
    if (samplesPerBucket == 0 || samples.empty())
        return buckets;
    buckets.reserve(samples.size() / samplesPerBucket + 1);
    for (std::size_t start = 0; start < samples.size(); start += samplesPerBucket) {
        const auto first = samples.begin() + static_cast<std::ptrdiff_t>(start);
        const auto last
            = samples.begin() + static_cast<std::ptrdiff_t>(std::min(samples.size(), start + samplesPerBucket));
        // The range holds at least one sample, so both iterators can be read.
        const auto [low, high] = std::minmax_element(first, last);
        buckets.push_back({ *low, *high });
        // For 150 samples in buckets of 64, start goes 0, 64, 128; the 22 left then make the last
        // bucket.
        if (samples.size() - start <= samplesPerBucket)
            break;
    }
    return buckets;
}

} // namespace WaveformEnvelope
