// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/sequenceview/ChartLayer.h"

class ChartViewport;
class ShapedTexts;

// The two axes of the sequence chart under everything else: the grid at
// their ticks, the axis lines with their tick marks, the labels and the
// titles beside the plot. It also measures the labels, whose width sets
// where the plot begins.
class AxesLayer : public ChartLayer {
public:
    AxesLayer(ChartViewport& viewport, ShapedTexts& texts);

    // The position axis's range or the font changed: the room for the labels anew.
    void measureLabels();

    void paint(QPainter& painter, const QRectF& dirty) override;
    bool withinPlot() const override { return false; }

private:
    ChartViewport& m_viewport;
    ShapedTexts& m_texts;
};
