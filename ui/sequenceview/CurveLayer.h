// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StepTable.h"
#include "ui/sequenceview/ChartLayer.h"

#include <QImage>
#include <QList>
#include <QPointF>

#include <array>

class ChartViewport;
class Trajectory;

// The shown channels' curves over the stretch in view, tick by tick as the
// playback engine sends them; with no moves at all, a line that says so.
//
// A curve holds at most two points per pixel column: the lowest and the
// highest position of the ticks under it, so a run of millions of ticks
// draws as fast as a short one. Zoomed in to fewer ticks than twice the
// columns, every tick is a point of its own. The curves are drawn into a
// picture of the plot that is made again only when they change: a moving
// playhead repaints a strip of the view from it.
class CurveLayer : public ChartLayer {
public:
    CurveLayer(const ChartViewport& viewport, Trajectory& trajectory, const std::array<bool, ServoCount>& shown);

    // A channel's curve: x the tick, y the position.
    const QList<QPointF>& curve(int channel) const { return m_points.at(static_cast<std::size_t>(channel)); }

    void layOut() override;
    void paint(QPainter& painter, const QRectF& dirty) override;

    static QColor channelColour(int channel);

private:
    void paintPicture();

    const ChartViewport& m_viewport;
    Trajectory& m_trajectory;
    const std::array<bool, ServoCount>& m_shown;
    std::array<QList<QPointF>, ServoCount> m_points;
    bool m_pointsPerColumn = false; // the lowest and highest of each pixel column, not every tick
    QImage m_picture; // the shown curves over the plot, transparent elsewhere
    bool m_pictureStale = true;
};
