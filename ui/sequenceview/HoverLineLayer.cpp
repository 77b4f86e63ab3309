// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/HoverLineLayer.h"

#include "ui/sequenceview/ChartViewport.h"

#include <QPainter>

namespace {

// Draws a dotted vertical line across the plot at the tick that is set, and nothing while there is
// none or the run has no length.
const QColor HoverColour { 110, 110, 110 };

} // namespace

HoverLineLayer::HoverLineLayer(const ChartViewport& viewport)
    : m_viewport(viewport)
{
}

void HoverLineLayer::paint(QPainter& painter, const QRectF&)
{
    if (!m_tick || m_viewport.runTicks() <= 0)
        return;
    const QRectF plot = m_viewport.plotArea();
    // Width 0 makes the pen cosmetic: one pixel at any scale.
    painter.setPen(QPen(HoverColour, 0, Qt::DotLine));
    const double x = m_viewport.xOfTick(static_cast<double>(*m_tick));
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
}
