// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/PlayheadLayer.h"

#include "ui/sequenceview/ChartViewport.h"

#include <QPainter>

namespace {

const QColor PlayheadColour { 20, 20, 140 };

} // namespace

PlayheadLayer::PlayheadLayer(const ChartViewport& viewport)
    : m_viewport(viewport)
{
}

void PlayheadLayer::paint(QPainter& painter, const QRectF&)
{
    // A run without moves has nothing to play: a playhead at its start is not drawn.
    if (!m_tick || m_viewport.runTicks() <= 0)
        return;
    const QRectF plot = m_viewport.plotArea();
    painter.setPen(QPen(PlayheadColour, 2));
    const double x = m_viewport.xOfTick(static_cast<double>(*m_tick));
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
}
