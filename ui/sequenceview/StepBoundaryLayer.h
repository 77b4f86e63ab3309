// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/sequenceview/ChartLayer.h"

#include <cstdint>
#include <vector>

class ChartViewport;
class ShapedTexts;
class Trajectory;

// The step boundaries in view, under the curves: a line where the move into
// each step begins, no two closer than two pixels. Which of them have room
// for their step number is settled here too; StepNumberLayer writes the
// numbers over the curves.
class StepBoundaryLayer : public ChartLayer {
public:
    StepBoundaryLayer(const ChartViewport& viewport, Trajectory& trajectory, ShapedTexts& texts);

    struct Boundary {
        double x;
        std::int32_t step;
        bool labelled;
    };
    const std::vector<Boundary>& boundaries() const { return m_boundaries; }

    void layOut() override;
    void paint(QPainter& painter, const QRectF& dirty) override;

    // Between a boundary and the next label.
    static constexpr double LabelGap = 6;

private:
    const ChartViewport& m_viewport;
    Trajectory& m_trajectory;
    ShapedTexts& m_texts;
    std::vector<Boundary> m_boundaries; // those in view, at most one per pixel
};
