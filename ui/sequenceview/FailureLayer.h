// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/sequenceview/ChartLayer.h"

#include <QString>
#include <QStringList>

#include <vector>

class ChartViewport;
class ShapedTexts;
class Trajectory;

// The failures of the run in view: a dashed red line at the tick where the
// engine failed, and beside it the step and the engine's text.
class FailureLayer : public ChartLayer {
public:
    FailureLayer(const ChartViewport& viewport, Trajectory& trajectory, ShapedTexts& texts);

    // The texts written beside the failures in view.
    QStringList texts() const;

    void layOut() override;
    void paint(QPainter& painter, const QRectF& dirty) override;

private:
    struct Mark {
        double x;
        QString text;
    };

    const ChartViewport& m_viewport;
    Trajectory& m_trajectory;
    ShapedTexts& m_texts;
    std::vector<Mark> m_marks;
};
