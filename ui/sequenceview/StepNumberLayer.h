// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/sequenceview/ChartLayer.h"

class ChartViewport;
class ShapedTexts;
class StepBoundaryLayer;

// The step numbers at the top of the boundaries that have room for them,
// over the curves.
class StepNumberLayer : public ChartLayer {
public:
    StepNumberLayer(const ChartViewport& viewport, const StepBoundaryLayer& boundaries, ShapedTexts& texts);

    void paint(QPainter& painter, const QRectF& dirty) override;

private:
    const ChartViewport& m_viewport;
    const StepBoundaryLayer& m_boundaries;
    ShapedTexts& m_texts;
};
