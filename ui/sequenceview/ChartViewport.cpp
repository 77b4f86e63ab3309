// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/ChartViewport.h"

#include "playback/Trajectory.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <cmath>

// Maps run ticks and positions to widget pixels and back. The plot rectangle is worked out from
// the widget's current size and the label room at each call, so both mappings follow a resize by
// themselves. The stretch in view is stored state: a new run length or tick duration reaches it
// and the time axis only when showTicks or fitAll next runs.
ChartViewport::ChartViewport(const QWidget& area)
    : m_area(area)
    , m_timeAxis(QString())
    , m_positionAxis(QString())
{
    retranslate();
}

// The titles are the chart's texts, in the language now chosen.
void ChartViewport::retranslate()
{
    m_timeAxis.setTitle(QCoreApplication::translate("SequenceChart", "czas [s]"));
    m_positionAxis.setTitle(QCoreApplication::translate("SequenceChart", "pozycja"));
}

void ChartViewport::setLabelRoom(double lineHeight, double positionLabelWidth, double timeLabelWidth)
{
    m_lineHeight = lineHeight;
    m_positionLabelWidth = positionLabelWidth;
    m_timeLabelWidth = timeLabelWidth;
}

// Left of the plot the position axis's title and labels, below it the time
// axis's labels and title; half a label's height above it and half the
// widest time label beside it, for the labels at its corners.
QRectF ChartViewport::plotArea() const
{
    const QRectF area = QRectF(m_area.rect()).marginsRemoved(Margins);
    // Rounded so that the plot's edges fall on whole widget pixels. With 16 pixel lines and 30
    // pixel labels: 4 + 16 + 4 + 30 + 4 + 2 = 60.
    const double left = std::round(area.left() + m_lineHeight + TitleGap + m_positionLabelWidth + TickLength + 2);
    const double top = std::round(area.top() + m_lineHeight / 2);
    const double right = std::round(area.right() - m_timeLabelWidth / 2);
    const double bottom = std::round(area.bottom() - 2 * m_lineHeight - TitleGap - TickLength);
    // A widget too small for its labels gives an empty plot rather than a negative size.
    return QRectF(left, top, std::max(0.0, right - left), std::max(0.0, bottom - top));
}

qreal ChartViewport::devicePixelRatio() const
{
    return m_area.devicePixelRatioF();
}

void ChartViewport::showTicks(double from, double to)
{
    // A run shorter than NarrowestTicks counts as that long, which also keeps the bounds of the
    // clamp below in order.
    const double extent = std::max(static_cast<double>(m_ticks), NarrowestTicks);
    const double span = std::clamp(to - from, NarrowestTicks, extent);
    // A stretch past either end is shifted, not cut: in a run of 100 ticks, 95 to 115 becomes 80
    // to 100.
    from = std::clamp(from, 0.0, extent - span);
    m_from = from;
    m_to = from + span;
    m_fitted = span >= extent;
    m_timeAxis.setRange(m_from * m_secondsPerTick, m_to * m_secondsPerTick, 10);
}

void ChartViewport::fitAll()
{
    showTicks(0, static_cast<double>(std::max<std::int64_t>(m_ticks, static_cast<std::int64_t>(NarrowestTicks))));
    m_fitted = true;
}

int ChartViewport::columns() const
{
    return static_cast<int>(std::max(1.0, std::floor(plotArea().width())));
}

double ChartViewport::ticksPerColumn() const
{
    // Divides by the same floored width as columns(), so the columns together span the stretch
    // exactly.
    return (m_to - m_from) / std::max(1.0, std::floor(plotArea().width()));
}

double ChartViewport::xOfTick(double tick) const
{
    const QRectF plot = plotArea();
    return plot.left() + (tick - m_from) / (m_to - m_from) * plot.width();
}

double ChartViewport::tickAtX(double x) const
{
    const QRectF plot = plotArea();
    return m_from + (x - plot.left()) / std::max(1.0, plot.width()) * (m_to - m_from);
}

std::int64_t ChartViewport::tickUnder(const QPointF& position) const
{
    // The inner maximum keeps the clamp's bounds in order for an empty run, which yields 1.
    return std::clamp<std::int64_t>(std::llround(tickAtX(position.x())), 1, std::max<std::int64_t>(m_ticks, 1));
}

// The two ends must differ, since yOfPosition divides by their distance.
void ChartViewport::setPositionRange(double lowest, double highest)
{
    m_lowest = lowest;
    m_highest = highest;
    m_positionAxis.setRange(m_lowest, m_highest, 8);
}

double ChartViewport::yOfPosition(double position) const
{
    const QRectF plot = plotArea();
    // Widget y grows downwards, so the offset is taken from the bottom: in a range of 0 to 100
    // over 200 pixels from y 10, position 25 lands at 160.
    return plot.top() + plot.height() - (position - m_lowest) * plot.height() / (m_highest - m_lowest);
}
