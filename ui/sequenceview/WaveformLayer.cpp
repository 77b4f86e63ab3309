// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/WaveformLayer.h"

#include "editor/MusicTrack.h"
#include "ui/sequenceview/ChartViewport.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

// Reduces the song to a lowest and highest sample per pixel column and draws each pair as a
// vertical line. layOut does the reading and fills m_columns; paint only draws from them, so
// layOut must run again when the track, its offset or the viewport changes. Empty columns mean
// that there is nothing to draw.
WaveformLayer::WaveformLayer(const ChartViewport& viewport)
    : m_viewport(viewport)
{
}

void WaveformLayer::layOut()
{
    m_columns.clear();
    m_first = 0;
    if (m_track == nullptr || !m_track->song())
        return;
    const SongAnalysis::Result& song = *m_track->song();
    const std::vector<float>& samples = song.song.samples;
    if (samples.empty())
        return;
    const std::vector<WaveformEnvelope::Bucket>& envelope = song.envelope;
    constexpr std::size_t PerBucket = SongAnalysis::Result::EnvelopeBucket;
    const int columns = m_viewport.columns();
    const double ticksPerColumn = m_viewport.ticksPerColumn();
    const double samplesPerTick = m_viewport.secondsPerTick() * DecodedSong::SampleRate;
    const double offset = m_track->offsetSeconds() * DecodedSong::SampleRate;
    const auto count = static_cast<double>(samples.size());
    m_columns.reserve(static_cast<std::size_t>(columns));
    bool any = false;
    for (int c = 0; c < columns; ++c) {
        // With 2 ticks per column, 100 samples per tick, no offset and the view starting at tick
        // 0, column 3 covers samples 600 to 800.
        const double from = offset + (m_viewport.from() + c * ticksPerColumn) * samplesPerTick;
        const double to = offset + (m_viewport.from() + (c + 1) * ticksPerColumn) * samplesPerTick;
        // Rounding outwards leaves no sample out between neighbouring columns. A column wholly
        // before or after the song is clamped to an empty range and stays flat at 0.
        const double first = std::clamp(std::floor(from), 0.0, count);
        const double last = std::clamp(std::ceil(to), 0.0, count);
        Column column { 0, 0 };
        if (last > first) {
            const auto begin = static_cast<std::size_t>(first);
            const auto end = static_cast<std::size_t>(last);
            // Starts from a real sample, not from 0, which would stretch a column whose samples
            // all lie on one side of zero.
            column = { samples[begin], samples[begin] };
            // Whole buckets where the column spans several; the samples at its edges.
            if (end - begin >= 2 * PerBucket && !envelope.empty()) {
                // First bucket rounded up, last rounded down: with buckets of 100, samples 250 to
                // 729 (`end` is 730) take buckets 3 to 6 whole, and 250 to 299 and 700 to 729 one
                // by one.
                const std::size_t firstBucket = (begin + PerBucket - 1) / PerBucket;
                // Should the envelope end early, the last loop reads the rest from the samples.
                const std::size_t lastBucket = std::min(end / PerBucket, envelope.size());
                for (std::size_t b = firstBucket; b < lastBucket; ++b) {
                    column.low = std::min(column.low, envelope[b].low);
                    column.high = std::max(column.high, envelope[b].high);
                }
                for (std::size_t i = begin; i < std::min(end, firstBucket * PerBucket); ++i) {
                    column.low = std::min(column.low, samples[i]);
                    column.high = std::max(column.high, samples[i]);
                }
                for (std::size_t i = std::max(begin, lastBucket * PerBucket); i < end; ++i) {
                    column.low = std::min(column.low, samples[i]);
                    column.high = std::max(column.high, samples[i]);
                }
            } else {
                for (std::size_t i = begin; i < end; ++i) {
                    column.low = std::min(column.low, samples[i]);
                    column.high = std::max(column.high, samples[i]);
                }
            }
            if (!any)
                m_first = c;
            any = true;
        }
        // Columns outside the song are stored too, so that an index in m_columns is the pixel
        // column itself.
        m_columns.push_back(column);
    }
    if (!any)
        m_columns.clear();
}

void WaveformLayer::paint(QPainter& painter, const QRectF& dirty)
{
    if (m_columns.empty())
        return;
    const QRectF plot = m_viewport.plotArea();
    const double middle = plot.center().y();
    const double half = plot.height() / 2;
    painter.setPen(QPen(WaveColour, 0));
    // One column more on each side covers lines that the dirty rectangle cuts only in part.
    const int first = std::max(m_first, static_cast<int>(std::floor(dirty.left() - plot.left())) - 1);
    const int last = std::min(
        static_cast<int>(m_columns.size()) - 1, static_cast<int>(std::ceil(dirty.right() - plot.left())) + 1);
    for (int c = first; c <= last; ++c) {
        const Column& column = m_columns[static_cast<std::size_t>(c)];
        const double x = plot.left() + c + 0.5;
        const double top = middle - std::clamp<double>(column.high, -1, 1) * half;
        const double bottom = middle - std::clamp<double>(column.low, -1, 1) * half;
        // y grows downwards, so the high sample gives the top. The least length of half a pixel
        // keeps silence visible as a thin line.
        painter.drawLine(QPointF(x, top), QPointF(x, std::max(bottom, top + 0.5)));
    }
}
