// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

class QPainter;
class QRectF;

// One thing the sequence chart draws, in its viewport's coordinates
// (ChartViewport). The chart keeps its layers in one list in z order and
// paints them bottom first, each with the painter as it found it; a new
// layer is a class of this kind and one line where the chart adds it.
class ChartLayer {
public:
    virtual ~ChartLayer() = default;

    // The run, the stretch in view or the plot's size changed: what the
    // layer draws is worked out again here rather than at every paint.
    virtual void layOut() { }
    // Draws over the layers below. `dirty` is the part of the widget being
    // painted: a moving playhead repaints a strip of it.
    virtual void paint(QPainter& painter, const QRectF& dirty) = 0;
    // Drawn within the plot and a pixel around it, as nearly everything is
    // but the axes' labels.
    virtual bool withinPlot() const { return true; }

    static inline const QColor BackgroundColour { 255, 255, 255 };
    static inline const QColor LabelColour { 90, 90, 90 };
};
