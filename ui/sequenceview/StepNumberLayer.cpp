// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/StepNumberLayer.h"

#include "ui/sequenceview/ChartViewport.h"
#include "ui/sequenceview/ShapedTexts.h"
#include "ui/sequenceview/StepBoundaryLayer.h"

#include <QPainter>

// Writes the step number beside each boundary that StepBoundaryLayer has marked as labelled, so
// that layer's boundaries must be up to date before this one paints.
StepNumberLayer::StepNumberLayer(const ChartViewport& viewport, const StepBoundaryLayer& boundaries, ShapedTexts& texts)
    : m_viewport(viewport)
    , m_boundaries(boundaries)
    , m_texts(texts)
{
}

void StepNumberLayer::paint(QPainter& painter, const QRectF&)
{
    // drawStaticText takes the text's top left corner, not its baseline, so no ascent is added.
    const double top = m_viewport.plotArea().top() + 1;
    painter.setPen(LabelColour);
    for (const StepBoundaryLayer::Boundary& boundary : m_boundaries.boundaries())
        if (boundary.labelled)
            painter.drawStaticText(QPointF(boundary.x + 2, top), m_texts.shaped(QString::number(boundary.step)));
}
