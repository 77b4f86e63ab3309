// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/StepBoundaryLayer.h"

#include "playback/Trajectory.h"
#include "ui/sequenceview/ChartViewport.h"
#include "ui/sequenceview/ShapedTexts.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Picks the moves that begin inside the viewport, turns their start ticks into x positions and
// draws a vertical line at each. layOut() does the choosing and fills m_boundaries; paint() reads
// that list alone, so layOut() has to run again after the view or the trajectory changes.
const QColor BoundaryColour { 170, 170, 170 };

} // namespace

StepBoundaryLayer::StepBoundaryLayer(const ChartViewport& viewport, Trajectory& trajectory, ShapedTexts& texts)
    : m_viewport(viewport)
    , m_trajectory(trajectory)
    , m_texts(texts)
{
}

// Labelled where the label has room.
void StepBoundaryLayer::layOut()
{
    m_boundaries.clear();
    if (m_viewport.runTicks() <= 0)
        return;
    double lastLine = -1e9;
    double lastLabelEnd = -1e9;
    const int moves = m_trajectory.moveCount();
    const double from = m_viewport.from();
    const double to = m_viewport.to();
    // The first whole tick after the left edge, at least 1: from 12.4 gives 13, from 0 gives 1.
    const auto firstInView = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(from)) + 1);
    for (int index = m_trajectory.moveAt(firstInView); index >= 0 && index < moves; ++index) {
        const Trajectory::Move move = m_trajectory.move(index);
        const auto start = static_cast<double>(move.start);
        if (start > to)
            break;
        // The first move found may have begun left of the view.
        if (start < from)
            continue;
        const double x = m_viewport.xOfTick(start);
        // Measured from the last line kept: of 10, 11 and 12.5, 11 is dropped and 12.5 stays.
        if (x - lastLine < 2)
            continue;
        lastLine = x;
        // A 20 pixel label at 100 reserves up to 126, so a boundary at 120 gets its line without a
        // number.
        const bool labelled = x >= lastLabelEnd;
        if (labelled)
            lastLabelEnd = x + m_texts.shaped(QString::number(move.step)).size().width() + LabelGap;
        m_boundaries.push_back({ x, move.step, labelled });
    }
}

void StepBoundaryLayer::paint(QPainter& painter, const QRectF& dirty)
{
    const QRectF plot = m_viewport.plotArea();
    painter.setPen(QPen(BoundaryColour, 0));
    for (const Boundary& boundary : m_boundaries)
        if (boundary.x >= dirty.left() - 1 && boundary.x <= dirty.right() + 1)
            painter.drawLine(QPointF(boundary.x, plot.top()), QPointF(boundary.x, plot.bottom()));
}
