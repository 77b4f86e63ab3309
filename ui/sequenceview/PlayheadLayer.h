// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/sequenceview/ChartLayer.h"

#include <cstdint>
#include <optional>

class ChartViewport;

// Where a running playback or a rehearsal stands: a dark line on top of everything.
class PlayheadLayer : public ChartLayer {
public:
    explicit PlayheadLayer(const ChartViewport& viewport);

    void setTick(std::optional<std::int64_t> tick) { m_tick = tick; }
    std::optional<std::int64_t> tick() const { return m_tick; }

    void paint(QPainter& painter, const QRectF& dirty) override;

private:
    const ChartViewport& m_viewport;
    std::optional<std::int64_t> m_tick;
};
