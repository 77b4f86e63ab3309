// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/StepPointLayer.h"

#include "playback/Trajectory.h"
#include "ui/sequenceview/ChartViewport.h"
#include "ui/sequenceview/CurveLayer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

// Translates between steps of the trajectory and places on the chart. forEachStepNear finds the
// steps in a range of ticks, hitAt measures them in pixels against a position and picks one, and
// pointOf goes the other way for the mark that paint draws. The viewport, the trajectory and the
// shown flags are held by reference: they must outlive the layer, and their changes count from the
// next call.
StepPointLayer::StepPointLayer(
    const ChartViewport& viewport, Trajectory& trajectory, const std::array<bool, ServoCount>& shown)
    : m_viewport(viewport)
    , m_trajectory(trajectory)
    , m_shown(shown)
{
}

// The steps that stand between ticks `from` and `to`: step 0 at the start,
// every other where the move into it ends.
template <typename Visit> void StepPointLayer::forEachStepNear(double from, double to, Visit&& visit)
{
    const std::int64_t ticks = m_viewport.runTicks();
    if (ticks <= 0)
        return;
    // Step 0 stands at tick 0 with no move leading to it, so it is visited apart from the loop
    // over the moves.
    if (from <= 0)
        visit(0, std::int64_t { 0 });
    const int moves = m_trajectory.moveCount();
    // Keeps the lookup within ticks 1 to the run's end, even when the pointer's range begins
    // before the run or beyond it.
    const auto first = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(from)), 1, ticks);
    for (int index = m_trajectory.moveAt(first); index >= 0 && index < moves; ++index) {
        const Trajectory::Move move = m_trajectory.move(index);
        const std::int64_t end = move.start + move.ticks;
        // Rounding down can let in a move that ends too early: with `from` at 37.4 the search
        // starts at tick 37, and a move ending there is skipped here.
        if (static_cast<double>(end) < from)
            continue;
        // Stopping here relies on the ends of the moves rising with their index.
        if (static_cast<double>(end) > to)
            break;
        visit(move.step, end);
    }
}

std::optional<StepPointLayer::StepHit> StepPointLayer::hitAt(const QPointF& position)
{
    const QRectF plot = m_viewport.plotArea();
    if (m_viewport.runTicks() <= 0 || !plot.adjusted(-Grip, -Grip, Grip, Grip).contains(position))
        return std::nullopt;
    // The grip in ticks: with 1200 ticks across 600 pixels, 6 pixels are 12 ticks. The lower bound
    // of 1 keeps a plot without width from dividing by zero.
    const double grip = Grip * (m_viewport.to() - m_viewport.from()) / std::max(1.0, plot.width());
    const double tick = m_viewport.tickAtX(position.x());
    const StepTable& table = m_trajectory.table();
    struct Near {
        double distance;
        StepHit hit;
    };
    std::vector<Near> points;
    std::optional<Near> boundary;
    int boundaries = 0;
    forEachStepNear(tick - grip, tick + grip, [&](int step, std::int64_t at) {
        const double dx = std::abs(m_viewport.xOfTick(static_cast<double>(at)) - position.x());
        // The step indexes table.Steps below, so one outside the table is dropped here.
        if (dx > Grip || step < 0 || step > LastStepIndex)
            return;
        ++boundaries;
        if (!boundary || dx < boundary->distance)
            boundary = Near { dx, { step, -1 } };
        for (int k = 0; k < ServoCount; ++k) {
            if (!m_shown[static_cast<std::size_t>(k)])
                continue;
            const double y = m_viewport.yOfPosition(table.Steps[static_cast<std::size_t>(step)].Servo[k]);
            const double distance = std::hypot(dx, y - position.y());
            if (distance <= Grip)
                points.push_back({ distance, { step, k } });
        }
    });
    // Boundaries closer together than the grip (a long run seen whole) are
    // left to panning: only a point of them is taken there.
    if (points.empty())
        return boundary && boundaries == 1 ? std::optional(boundary->hit) : std::nullopt;
    const auto nearest = std::min_element(
        points.begin(), points.end(), [](const Near& a, const Near& b) { return a.distance < b.distance; });
    // The preferred channel wins when it is at most OverlapPixels farther than the nearest point:
    // with the nearest at 1 pixel, it is taken at 2.8 but not at 3.2.
    for (const Near& point : points)
        if (point.hit.channel == m_preferredChannel && point.distance <= nearest->distance + OverlapPixels)
            return point.hit;
    return nearest->hit;
}

std::optional<QPointF> StepPointLayer::pointOf(int step, int channel)
{
    if (step < 0 || step > LastStepIndex || channel < 0 || channel >= ServoCount || m_viewport.runTicks() <= 0)
        return std::nullopt;
    std::int64_t at = 0;
    if (step > 0) {
        const std::optional<Trajectory::Move> move = m_trajectory.moveInto(step);
        // A step that no move leads into is not in the run and has no place on the chart.
        if (!move)
            return std::nullopt;
        at = move->start + move->ticks;
    }
    const TStep& record = m_trajectory.table().Steps[static_cast<std::size_t>(step)];
    return QPointF(m_viewport.xOfTick(static_cast<double>(at)), m_viewport.yOfPosition(record.Servo[channel]));
}

void StepPointLayer::paint(QPainter& painter, const QRectF&)
{
    if (!m_highlight || !m_shown[static_cast<std::size_t>(m_highlight->channel)])
        return;
    // Worked out at each paint, so the mark follows zooming and edits, and vanishes when its step
    // leaves the run.
    if (const std::optional<QPointF> at = pointOf(m_highlight->step, m_highlight->channel)) {
        painter.setPen(QPen(CurveLayer::channelColour(m_highlight->channel), 2));
        painter.setBrush(BackgroundColour);
        painter.drawEllipse(*at, 4, 4);
    }
}
