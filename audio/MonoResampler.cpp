// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/MonoResampler.h"

#include "audio/DecodedSong.h"

#include <algorithm>
#include <cmath>

MonoResampler::MonoResampler(int rate)
    : m_rate(std::max(1, rate))
    , m_step(static_cast<double>(m_rate) / DecodedSong::SampleRate)
    , m_width(static_cast<std::size_t>(std::max(1.0, std::round(m_step))))
    , m_window(m_width, 0.0f)
    // The box filter's output lags its input by half its width less one.
    , m_next((static_cast<double>(m_width) - 1) / 2)
{
}

void MonoResampler::push(const float* samples, std::size_t frames, int channels, std::vector<float>& out)
{
    const auto count = static_cast<std::size_t>(std::max(1, channels));
    const float share = 1.0f / static_cast<float>(count);
    for (std::size_t f = 0; f < frames; ++f) {
        float mixed = 0;
        for (std::size_t c = 0; c < count; ++c)
            mixed += samples[f * count + c];
        mixed *= share;
        m_windowSum += double { mixed } - double { m_window[m_windowAt] };
        m_window[m_windowAt] = mixed;
        m_windowAt = (m_windowAt + 1) % m_width;
        // Before the song there is silence, as in the window at first.
        const auto filtered = static_cast<float>(m_windowSum / static_cast<double>(m_width));
        const double at = m_seen; // this sample's place
        while (m_next <= at) {
            const double part = m_next - (at - 1);
            out.push_back(m_previous + static_cast<float>(part) * (filtered - m_previous));
            m_next += m_step;
        }
        m_previous = filtered;
        m_seen += 1;
    }
}
