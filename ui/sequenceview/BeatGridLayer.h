// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/sequenceview/ChartLayer.h"

#include <vector>

class ChartViewport;
class MusicTrack;

// The song's beat grid under the curves: a line on every beat in view, every
// fourth (a bar's first) stronger and the first beat, which the user drags to
// move the grid, in a colour of its own. Where beats lie closer than
// Narrowest pixels only the bars' lines are drawn, and none where those are.
class BeatGridLayer : public ChartLayer {
public:
    explicit BeatGridLayer(const ChartViewport& viewport);

    void setTrack(const MusicTrack* track) { m_track = track; }

    struct Line {
        double x;
        long long beat; // counted from the first, 0
        bool strong;
    };
    const std::vector<Line>& lines() const { return m_lines; }
    // Where the first beat lies on the widget, when it is in view.
    bool firstBeatX(double& x) const;

    void layOut() override;
    void paint(QPainter& painter, const QRectF& dirty) override;

    static constexpr double Narrowest = 3;
    static inline const QColor BeatColour { 232, 214, 190 };
    static inline const QColor BarColour { 210, 170, 120 };
    static inline const QColor FirstBeatColour { 230, 120, 20 };

private:
    const ChartViewport& m_viewport;
    const MusicTrack* m_track = nullptr;
    std::vector<Line> m_lines;
};
