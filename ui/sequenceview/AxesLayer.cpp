// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/AxesLayer.h"

#include "ui/sequenceview/ChartViewport.h"
#include "ui/sequenceview/ShapedTexts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

// Draws the chart's grid, axis lines, tick marks, labels and titles from the ticks of the
// viewport's two axes. measureLabels tells the viewport how much room the labels need, and paint
// places everything around the plot area the viewport reports, so measuring comes first when the
// labels' size changes. Label texts come laid out from the shared ShapedTexts, whose font also
// sets the titles.
const QColor GridColour { 225, 225, 225 };
const QColor AxisColour { 120, 120, 120 };
const QColor AxisTextColour { 50, 50, 50 };

} // namespace

AxesLayer::AxesLayer(ChartViewport& viewport, ShapedTexts& texts)
    : m_viewport(viewport)
    , m_texts(texts)
{
}

// Position labels are measured one by one, since a sign or an extra digit can make any of them the
// widest; time labels get the width of a fixed sample.
void AxesLayer::measureLabels()
{
    const QFontMetricsF metrics(m_texts.font());
    const ChartAxis& positions = m_viewport.positionAxis();
    double widest = 0;
    for (const double value : positions.ticks())
        widest = std::max(widest, m_texts.shaped(positions.label(value)).size().width());
    m_viewport.setLabelRoom(metrics.height(), widest, m_texts.shaped(QStringLiteral("000.0")).size().width());
}

void AxesLayer::paint(QPainter& painter, const QRectF& dirty)
{
    const QRectF plot = m_viewport.plotArea();
    const ChartAxis& timeAxis = m_viewport.timeAxis();
    const ChartAxis& positionAxis = m_viewport.positionAxis();
    const QFont font = m_texts.font();
    const QFontMetricsF metrics(font);
    const std::vector<double> times = timeAxis.ticks();
    const std::vector<double> positions = positionAxis.ticks();
    // Linear from value to pixel: with a range of 0 to 10 and a plot 400 wide starting at 50, 2.5
    // seconds land at 50 + 0.25 * 400 = 150. The range must not be empty, as its length is the
    // divisor.
    const auto xOf = [&](double seconds) {
        return plot.left() + (seconds - timeAxis.min()) / (timeAxis.max() - timeAxis.min()) * plot.width();
    };
    // Widget y grows downwards, so the height is subtracted from the bottom edge.
    const auto yOf = [&](double position) {
        return plot.bottom()
            - (position - positionAxis.min()) / (positionAxis.max() - positionAxis.min()) * plot.height();
    };
    painter.setPen(QPen(GridColour, 0));
    for (const double seconds : times)
        painter.drawLine(QPointF(xOf(seconds), plot.top()), QPointF(xOf(seconds), plot.bottom()));
    for (const double position : positions)
        painter.drawLine(QPointF(plot.left(), yOf(position)), QPointF(plot.right(), yOf(position)));
    // Drawn after the grid, so that the axis lines cover grid lines on the plot's edges.
    painter.setPen(QPen(AxisColour, 0));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    const double tickLength = ChartViewport::TickLength;
    for (const double seconds : times)
        painter.drawLine(QPointF(xOf(seconds), plot.bottom()), QPointF(xOf(seconds), plot.bottom() + tickLength));
    for (const double position : positions)
        painter.drawLine(QPointF(plot.left() - tickLength, yOf(position)), QPointF(plot.left(), yOf(position)));
    // A playhead or a hover line repaints a strip of the plot: the texts lie outside it.
    if (plot.contains(dirty))
        return;

    painter.setPen(AxisTextColour);
    // Laid-out texts are placed by their top left corner, a line's ascent above its base line.
    const double labelTop = plot.bottom() + tickLength;
    for (const double seconds : times) {
        const QStaticText& text = m_texts.shaped(timeAxis.label(seconds));
        painter.drawStaticText(QPointF(xOf(seconds) - text.size().width() / 2, labelTop), text);
    }
    for (const double position : positions) {
        const QStaticText& text = m_texts.shaped(positionAxis.label(position));
        painter.drawStaticText(
            QPointF(plot.left() - tickLength - 2 - text.size().width(), yOf(position) - metrics.height() / 2), text);
    }
    // The titles in bold, as charts have them; bold letters are as tall.
    QFont titleFont = font;
    titleFont.setBold(true);
    const QFontMetricsF titleMetrics(titleFont);
    painter.setFont(titleFont);
    const QString& timeTitle = timeAxis.titleText();
    painter.drawText(QPointF(plot.center().x() - titleMetrics.horizontalAdvance(timeTitle) / 2,
                         labelTop + metrics.height() + ChartViewport::TitleGap + titleMetrics.ascent()),
        timeTitle);
    const QString& positionTitle = positionAxis.titleText();
    // The origin moves first, so the turn is about the title's anchor. After it x runs up the
    // widget, and half the advance centres the title. The painter keeps this transform, so
    // anything in widget coordinates must be drawn before.
    painter.translate(ChartViewport::Margins.left() + titleMetrics.ascent(), plot.center().y());
    painter.rotate(-90);
    painter.drawText(QPointF(-titleMetrics.horizontalAdvance(positionTitle) / 2, 0), positionTitle);
}
