// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/TickLineLayer.h"

#include "ui/sequenceview/ChartViewport.h"

#include <QPainter>

// Draws a vertical line over the plot's full height at the tick last given to setTick, and nothing
// while no tick is set or the run is empty.
TickLineLayer::TickLineLayer(const ChartViewport& viewport, const QPen& pen)
    : m_viewport(viewport)
    , m_pen(pen)
{
}

void TickLineLayer::paint(QPainter& painter, const QRectF&)
{
    if (!m_tick || m_viewport.runTicks() <= 0)
        return;
    const QRectF plot = m_viewport.plotArea();
    painter.setPen(m_pen);
    const double x = m_viewport.xOfTick(static_cast<double>(*m_tick));
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
}
