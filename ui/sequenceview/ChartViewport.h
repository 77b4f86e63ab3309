// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/sequenceview/ChartAxis.h"

#include <QMarginsF>
#include <QPointF>
#include <QRectF>

#include <cstdint>

class QWidget;

// Where the sequence chart puts things: the stretch of the run in view
// (ticks across the plot), the positions up its height, the plot's place in
// the widget it draws on, and the two axes that label them. Every layer
// draws in these coordinates, so a new layer (a waveform, a beat grid) needs
// no mapping of its own. It knows nothing of steps or channels.
class ChartViewport {
public:
    // `area` is the widget drawn on: the plot follows its size as it is now.
    explicit ChartViewport(const QWidget& area);

    // Around the whole chart; the plot leaves room inside for the axes'
    // labels and titles.
    static constexpr QMarginsF Margins { 4, 4, 8, 4 };
    static constexpr double TickLength = 4;
    static constexpr double TitleGap = 4;
    static constexpr double NarrowestTicks = 10; // half a second

    // Room for the labels: a line's height, the widest position label and
    // a typical time label.
    void setLabelRoom(double lineHeight, double positionLabelWidth, double timeLabelWidth);
    double lineHeight() const { return m_lineHeight; }
    // Where the curves are drawn, in the widget's pixels.
    QRectF plotArea() const;
    qreal devicePixelRatio() const;

    // The whole run, in ticks; the stretch in view stays within it.
    void setRunTicks(std::int64_t ticks) { m_ticks = ticks; }
    std::int64_t runTicks() const { return m_ticks; }

    // Keeps the stretch inside the run and at least NarrowestTicks wide.
    void showTicks(double from, double to);
    void fitAll();
    bool fitted() const { return m_fitted; }
    double from() const { return m_from; }
    double to() const { return m_to; }
    // Whole pixel columns of the plot, one at least, and ticks per column.
    int columns() const;
    double ticksPerColumn() const;
    double xOfTick(double tick) const;
    // A tick's length in seconds: 50 ms, or a tenth of a beat when the steps
    // count beats. The time axis and a song's layers follow it.
    void setSecondsPerTick(double seconds) { m_secondsPerTick = seconds; }
    double secondsPerTick() const { return m_secondsPerTick; }
    double tickAtX(double x) const;
    // The tick of the run under a place, 1 at the least.
    std::int64_t tickUnder(const QPointF& position) const;

    // The positions from the bottom of the plot to its top.
    void setPositionRange(double lowest, double highest);
    double lowest() const { return m_lowest; }
    double highest() const { return m_highest; }
    double yOfPosition(double position) const;

    // The axes' titles in the language now chosen.
    void retranslate();
    const ChartAxis& timeAxis() const { return m_timeAxis; }
    const ChartAxis& positionAxis() const { return m_positionAxis; }

private:
    const QWidget& m_area;
    ChartAxis m_timeAxis;
    ChartAxis m_positionAxis;
    double m_lineHeight = 0; // of the labels and titles
    double m_positionLabelWidth = 0; // the widest
    double m_timeLabelWidth = 0; // a typical one
    std::int64_t m_ticks = 0;
    double m_secondsPerTick = 0.05; // as the playback window plays it
    double m_from = 0;
    double m_to = 1;
    bool m_fitted = true;
    double m_lowest = 0;
    double m_highest = 1;
};
