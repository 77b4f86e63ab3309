// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/BeatGridLayer.h"

#include "editor/MusicTrack.h"
#include "ui/sequenceview/ChartViewport.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

// Turns the track's beat grid into vertical lines over the visible time range. layOut computes the
// lines and keeps them in beat order; paint and firstBeatX only read that list, so a new track or
// view shows after the next layOut.
BeatGridLayer::BeatGridLayer(const ChartViewport& viewport)
    : m_viewport(viewport)
{
}

void BeatGridLayer::layOut()
{
    m_lines.clear();
    if (m_track == nullptr || !m_track->grid())
        return;
    const BeatGrid grid = *m_track->grid();
    const double secondsPerTick = m_viewport.secondsPerTick();
    const double offset = m_track->offsetSeconds();
    // The song's seconds in view.
    const double from = offset + m_viewport.from() * secondsPerTick;
    const double to = offset + m_viewport.to() * secondsPerTick;
    const double pixelsPerSecond
        = m_viewport.plotArea().width() / ((m_viewport.to() - m_viewport.from()) * secondsPerTick);
    const double beatPixels = grid.period() * pixelsPerSecond;
    // Four beats make a bar: at 0.75 pixels a beat, bars lie 3 apart and are still drawn. The
    // negated test also stops on NaN.
    if (!(beatPixels * 4 >= Narrowest))
        return;
    const bool barsOnly = beatPixels < Narrowest;
    // No lines before the first beat. With it at 0.5, a period of 0.5 and a view from 10.2, 19.4
    // rounds up to beat 20, at 10.5 seconds.
    const double firstIndex = std::max(0.0, std::ceil((from - grid.firstBeat()) / grid.period()));
    const double lastIndex = std::floor((to - grid.firstBeat()) / grid.period());
    for (double k = firstIndex; k <= lastIndex; ++k) {
        const auto beat = static_cast<long long>(k);
        const bool strong = beat % 4 == 0;
        if (barsOnly && !strong)
            continue;
        const double seconds = grid.firstBeat() + k * grid.period();
        m_lines.push_back({ m_viewport.xOfTick((seconds - offset) / secondsPerTick), beat, strong });
    }
}

bool BeatGridLayer::firstBeatX(double& x) const
{
    // Beat 0 counts as strong, so it survives thinning to bars and, when in view, leads the list.
    if (m_lines.empty() || m_lines.front().beat != 0)
        return false;
    x = m_lines.front().x;
    return true;
}

void BeatGridLayer::paint(QPainter& painter, const QRectF& dirty)
{
    const QRectF plot = m_viewport.plotArea();
    for (const Line& line : m_lines) {
        // The slack keeps lines whose pen width reaches into the dirty strip.
        if (line.x < dirty.left() - 2 || line.x > dirty.right() + 2)
            continue;
        const QColor colour = line.beat == 0 ? FirstBeatColour : line.strong ? BarColour : BeatColour;
        painter.setPen(QPen(colour, line.strong ? 1.5 : 0));
        painter.drawLine(QPointF(line.x, plot.top()), QPointF(line.x, plot.bottom()));
    }
}
