// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/CurveLayer.h"

#include "playback/Trajectory.h"
#include "ui/sequenceview/ChartViewport.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A line one pixel wide, written straight into the picture's pixels, pixel
// (x, y) covering [x, x + 1) x [y, y + 1) as QPainter's aliased lines do. A
// full run's curves are some 18,000 short strokes, which QPainter's general
// path takes several milliseconds over: time the window's thread also needs
// for the robot. Only for ends within a pixel of the picture.
void plotLine(QRgb* pixels, qsizetype pixelsPerLine, QSize size, QPointF from, QPointF to, QRgb colour)
{
    const auto clampedX = [&](double x) { return std::clamp(static_cast<int>(std::floor(x)), 0, size.width() - 1); };
    const auto clampedY = [&](double y) { return std::clamp(static_cast<int>(std::floor(y)), 0, size.height() - 1); };
    int x = clampedX(from.x());
    int y = clampedY(from.y());
    const int xEnd = clampedX(to.x());
    const int yEnd = clampedY(to.y());
    const int dx = std::abs(xEnd - x);
    const int dy = -std::abs(yEnd - y);
    const int xStep = x < xEnd ? 1 : -1;
    const int yStep = y < yEnd ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        pixels[y * pixelsPerLine + x] = colour;
        if (x == xEnd && y == yEnd)
            return;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += xStep;
        }
        if (twice <= dx) {
            error += dx;
            y += yStep;
        }
    }
}

} // namespace

CurveLayer::CurveLayer(const ChartViewport& viewport, Trajectory& trajectory, const std::array<bool, ServoCount>& shown)
    : m_viewport(viewport)
    , m_trajectory(trajectory)
    , m_shown(shown)
{
}

QColor CurveLayer::channelColour(int channel)
{
    static const QColor colours[ServoCount] = {
        { 31, 119, 180 }, // A blue
        { 255, 127, 14 }, // B orange
        { 44, 160, 44 }, // C green
        { 214, 39, 40 }, // D red
        { 148, 103, 189 }, // E violet
        { 140, 86, 75 }, // F brown
        { 227, 119, 194 }, // G pink
        { 23, 190, 207 }, // H cyan
    };
    return colours[std::clamp(channel, 0, ServoCount - 1)];
}

void CurveLayer::layOut()
{
    std::array<QList<QPointF>, ServoCount>& points = m_points;
    for (auto& list : points)
        list.clear();
    m_pictureStale = true;
    const std::int64_t ticks = m_viewport.runTicks();
    if (ticks <= 0)
        return;
    const double from = m_viewport.from();
    const double to = m_viewport.to();
    const int columns = m_viewport.columns();
    const auto first = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(from)));
    const auto last = std::min<std::int64_t>(ticks, static_cast<std::int64_t>(std::ceil(to)) + 1);
    m_pointsPerColumn = last - first + 1 > 2 * std::int64_t { columns };
    if (!m_pointsPerColumn) {
        // Every tick a point of its own.
        m_trajectory.forEachPose(first, last, [&](std::int64_t tick, const ServoPositions& pose) {
            for (std::size_t k = 0; k < pose.size(); ++k)
                points[k].append({ static_cast<double>(tick), static_cast<double>(pose[k]) });
        });
        return;
    }
    // The lowest and highest of each column, in the order that joins the
    // previous column with the shorter stroke.
    const double perColumn = (to - from) / columns;
    for (auto& list : points)
        list.reserve(2 * columns);
    // The columns' extremes in one pass over the run.
    std::vector<Trajectory::Stretch> stretches;
    stretches.reserve(static_cast<std::size_t>(columns));
    for (int column = 0; column < columns; ++column) {
        const auto low = std::max(first, static_cast<std::int64_t>(std::floor(from + column * perColumn)) + 1);
        const auto high = std::min(last, static_cast<std::int64_t>(std::floor(from + (column + 1) * perColumn)));
        if (high >= low)
            stretches.push_back({ low, high });
    }
    const std::vector<Trajectory::Extremes> ranges = m_trajectory.extremesOf(stretches);
    std::array<double, ServoCount> previous {};
    bool started = false;
    for (std::size_t column = 0; column < stretches.size(); ++column) {
        const Trajectory::Extremes& range = ranges[column];
        const double x = static_cast<double>(stretches[column].first + stretches[column].last) / 2;
        for (std::size_t k = 0; k < ServoCount; ++k) {
            const double lowest = range.lowest[k];
            const double highest = range.highest[k];
            const bool upward = !started || std::abs(previous[k] - lowest) <= std::abs(previous[k] - highest);
            points[k].append({ x, upward ? lowest : highest });
            if (highest != lowest)
                points[k].append({ x, upward ? highest : lowest });
            previous[k] = upward ? highest : lowest;
        }
        started = true;
    }
}

// The shown curves in plot pixels, made when they are next painted.
void CurveLayer::paintPicture()
{
    const QRectF plot = m_viewport.plotArea();
    const qreal ratio = m_viewport.devicePixelRatio();
    const QSize size = (plot.size() * ratio).toSize().expandedTo({ 1, 1 });
    if (m_picture.size() != size)
        m_picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_picture.setDevicePixelRatio(ratio);
    m_picture.fill(Qt::transparent);
    m_pictureStale = false;
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    const double from = m_viewport.from();
    const double lowest = m_viewport.lowest();
    const double xScale = plot.width() / (m_viewport.to() - from);
    const double yScale = plot.height() / (m_viewport.highest() - lowest);
    QPolygonF line;
    for (std::size_t k = 0; k < ServoCount; ++k) {
        if (!m_shown[k] || m_points[k].isEmpty())
            continue;
        line.resize(m_points[k].size());
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QPointF& point = m_points[k][i];
            line[i] = { (point.x() - from) * xScale, plot.height() - (point.y() - lowest) * yScale };
        }
        const QColor colour = channelColour(static_cast<int>(k));
        if (m_pointsPerColumn) {
            // Two points a pixel column at most, all within the plot.
            const QRgb pixel = colour.rgba(); // opaque: premultiplied alike
            // The picture's own pixels, fetched once: each fetch looks whether it must be copied first.
            auto* pixels = reinterpret_cast<QRgb*>(m_picture.bits());
            const qsizetype pixelsPerLine = m_picture.bytesPerLine() / qsizetype { sizeof(QRgb) };
            for (qsizetype i = 0; i < line.size(); ++i)
                plotLine(pixels, pixelsPerLine, m_picture.size(), line[i] * ratio,
                    line[std::min(i + 1, line.size() - 1)] * ratio, pixel);
            continue;
        }
        // Ticks wider than a pixel, some of them beyond the plot: QPainter clips.
        QPainter painter(&m_picture);
        painter.setPen(QPen(colour, 0));
        if (line.size() == 1)
            painter.drawPoint(line.first());
        else
            painter.drawPolyline(line);
    }
}

void CurveLayer::paint(QPainter& painter, const QRectF& dirty)
{
    const QRectF plot = m_viewport.plotArea();
    if (m_viewport.runTicks() <= 0) {
        painter.setPen(LabelColour);
        painter.drawText(plot, Qt::AlignCenter,
            QCoreApplication::translate("SequenceChart", "Sekwencja nie ma ruchów: START nic nie odtworzy"));
        return;
    }
    if (m_pictureStale || m_picture.size() != (plot.size() * m_viewport.devicePixelRatio()).toSize())
        paintPicture();
    const QRectF wanted = dirty.intersected(plot);
    const qreal ratio = m_picture.devicePixelRatio();
    painter.drawImage(wanted, m_picture, QRectF((wanted.topLeft() - plot.topLeft()) * ratio, wanted.size() * ratio));
}
