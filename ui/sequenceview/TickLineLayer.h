// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/sequenceview/ChartLayer.h"

#include <QPen>

#include <cstdint>
#include <optional>

class ChartViewport;

// A line across the plot at one tick, or none: the tick under the pointer
// (which the readout tells), where a running playback or rehearsal stands.
// A run without moves has no ticks to stand at: no line is drawn there.
class TickLineLayer : public ChartLayer {
public:
    TickLineLayer(const ChartViewport& viewport, const QPen& pen);

    void setTick(std::optional<std::int64_t> tick) { m_tick = tick; }
    std::optional<std::int64_t> tick() const { return m_tick; }

    void paint(QPainter& painter, const QRectF& dirty) override;

private:
    const ChartViewport& m_viewport;
    const QPen m_pen;
    std::optional<std::int64_t> m_tick;
};
