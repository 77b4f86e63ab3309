// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/BeatGrid.h"

#include <algorithm>
#include <cmath>

BeatGrid::BeatGrid(double bpm, double firstBeat)
    : m_bpm(std::isfinite(bpm) ? std::clamp(bpm, LowestTempo, HighestTempo) : 120.0)
    , m_firstBeat(std::isfinite(firstBeat) ? std::max(firstBeat, 0.0) : 0.0)
{
}

std::vector<double> BeatGrid::beatTimes(double duration) const
{
    std::vector<double> times;
    if (!(duration >= m_firstBeat))
        return times;
    // Each beat from its index, so that the error does not add up over a song.
    const double count = std::floor((duration - m_firstBeat) / period()) + 1.0;
    times.reserve(static_cast<std::size_t>(std::min(count, 1e7)));
    for (double k = 0; k < count && k < 1e7; ++k)
        times.push_back(m_firstBeat + k * period());
    return times;
}
