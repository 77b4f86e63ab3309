// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/TapTempo.h"

#include <cmath>

void TapTempo::tap(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    if (!m_taps.empty()) {
        const double last = m_taps.back();
        const double beat = m_taps.size() >= 2 ? (last - m_taps.front()) / static_cast<double>(m_taps.size() - 1) : 0;
        // The first interval may be anything up to two seconds (30 BPM).
        const double longest = beat > 0 ? beat * PauseInBeats : 2.0;
        if (seconds <= last || seconds - last > longest)
            m_taps.clear();
    }
    m_taps.push_back(seconds);
}

std::optional<double> TapTempo::bpm() const
{
    if (m_taps.size() < LeastTaps)
        return std::nullopt;
    // Least squares over the tap indices: every tap counts alike, where the
    // first and the last alone would carry both their errors.
    const double n = static_cast<double>(m_taps.size());
    const double meanIndex = (n - 1) / 2;
    double meanTime = 0;
    for (double t : m_taps)
        meanTime += t;
    meanTime /= n;
    double covariance = 0;
    double variance = 0;
    for (std::size_t i = 0; i < m_taps.size(); ++i) {
        const double di = static_cast<double>(i) - meanIndex;
        covariance += di * (m_taps[i] - meanTime);
        variance += di * di;
    }
    const double period = covariance / variance;
    if (!(period > 0))
        return std::nullopt;
    return 60.0 / period;
}

std::optional<double> TapTempo::bpmOf(const std::vector<double>& taps)
{
    TapTempo tapped;
    for (double t : taps)
        tapped.tap(t);
    return tapped.bpm();
}
