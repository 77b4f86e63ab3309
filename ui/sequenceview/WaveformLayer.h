// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/sequenceview/ChartLayer.h"

#include <vector>

class ChartViewport;
class MusicTrack;

// The song under the curves: the lowest and highest sample at each pixel
// column of the plot, on the run's time axis (the song's time at the run's
// start is the track's offset), so that it zooms and pans with the curves.
// Far out the columns are read from the song's envelope, close in from its
// samples.
class WaveformLayer : public ChartLayer {
public:
    explicit WaveformLayer(const ChartViewport& viewport);

    // The track whose song is drawn; null: none.
    void setTrack(const MusicTrack* track) { m_track = track; }

    struct Column {
        float low;
        float high;
    };
    // One per pixel column of the plot from its left; empty without a song.
    const std::vector<Column>& columns() const { return m_columns; }
    // The first column that holds any of the song.
    int firstColumn() const { return m_first; }

    void layOut() override;
    void paint(QPainter& painter, const QRectF& dirty) override;

    static inline const QColor WaveColour { 196, 210, 228 };

private:
    const ChartViewport& m_viewport;
    const MusicTrack* m_track = nullptr;
    std::vector<Column> m_columns;
    int m_first = 0;
};
