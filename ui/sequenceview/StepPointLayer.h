// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StepTable.h"
#include "ui/sequenceview/ChartLayer.h"

#include <QPointF>

#include <array>
#include <cstdint>
#include <optional>

class ChartViewport;
class Trajectory;

// Where the steps stand on the chart, and the one under the pointer marked.
// Each step stands where the move into it ends (step 0 at the start), its
// boundary there and a point on each channel's curve at its position.
//
// A press takes the step whose place this layer tells, and the mark is drawn
// at the same place: the two are worked out in one spot, so what is marked
// is what a press takes. The viewport stays a mapping that knows nothing of
// steps.
class StepPointLayer : public ChartLayer {
public:
    StepPointLayer(const ChartViewport& viewport, Trajectory& trajectory, const std::array<bool, ServoCount>& shown);

    // A step on the chart: its point on a channel's curve, or its boundary (channel -1).
    struct StepHit {
        int step = -1;
        int channel = -1;
        bool operator==(const StepHit&) const = default;
    };

    // The step under a place: within Grip pixels of a point of a shown
    // channel or, failing one, of a boundary with no other that near.
    // Where points overlap, the preferred channel's is taken.
    std::optional<StepHit> hitAt(const QPointF& position);
    // Where a step's point of a channel is drawn, if its step is in the run.
    std::optional<QPointF> pointOf(int step, int channel);

    // Of points that overlap, this channel's wins (-1: none preferred).
    void setPreferredChannel(int channel) { m_preferredChannel = channel; }
    // The point drawn marked, if any.
    void setHighlight(std::optional<StepHit> hit) { m_highlight = hit; }
    std::optional<StepHit> highlight() const { return m_highlight; }

    void paint(QPainter& painter, const QRectF& dirty) override;

    // How near a step's point or boundary a press takes it, in pixels.
    static constexpr double Grip = 6;
    // Points nearer to one another than this overlap.
    static constexpr double OverlapPixels = 2;

private:
    template <typename Visit> void forEachStepNear(double from, double to, Visit&& visit);

    const ChartViewport& m_viewport;
    Trajectory& m_trajectory;
    const std::array<bool, ServoCount>& m_shown;
    std::optional<StepHit> m_highlight;
    int m_preferredChannel = -1;
};
