// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/SequenceChart.h"

#include "playback/Trajectory.h"
#include "ui/sequenceview/StepListModel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int ServoMax = 511; // the sliders' top: the position axis reaches it at least
constexpr double LabelGap = 6;
const QColor BoundaryColour { 170, 170, 170 };
const QColor BoundaryLabelColour { 90, 90, 90 };
const QColor FailureColour { 200, 0, 0 };
const QColor PlayheadColour { 20, 20, 140 };
const QColor HoverColour { 110, 110, 110 };

// Around the whole chart; the plot leaves room inside for the axes' labels
// and titles.
constexpr QMarginsF Margins { 4, 4, 8, 4 };
constexpr double TickLength = 4;
constexpr double TitleGap = 4;
const QColor BackgroundColour { 255, 255, 255 };
const QColor GridColour { 225, 225, 225 };
const QColor AxisColour { 120, 120, 120 };
const QColor AxisTextColour { 50, 50, 50 };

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

SequenceChart::SequenceChart(Trajectory& trajectory, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_trajectory(trajectory)
    , m_timeAxis(QStringLiteral("czas [s]"))
    , m_positionAxis(QStringLiteral("pozycja"))
{
    // The view never scrolls: zooming and panning choose what it shows.
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_shown.fill(true);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    refresh();
}

SequenceChart::~SequenceChart() = default;

QColor SequenceChart::channelColour(int channel)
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

// Left of the plot the position axis's title and labels, below it the time
// axis's labels and title; half a label's height above it and half the
// widest time label beside it, for the labels at its corners.
QRectF SequenceChart::plotArea() const
{
    const QRectF area = QRectF(viewport()->rect()).marginsRemoved(Margins);
    const double left = std::round(area.left() + m_lineHeight + TitleGap + m_positionLabelWidth + TickLength + 2);
    const double top = std::round(area.top() + m_lineHeight / 2);
    const double right = std::round(area.right() - m_timeLabelWidth / 2);
    const double bottom = std::round(area.bottom() - 2 * m_lineHeight - TitleGap - TickLength);
    return QRectF(left, top, std::max(0.0, right - left), std::max(0.0, bottom - top));
}

double SequenceChart::ticksPerColumn() const
{
    return (m_to - m_from) / std::max(1.0, std::floor(plotArea().width()));
}

double SequenceChart::xOfTick(double tick) const
{
    const QRectF plot = plotArea();
    return plot.left() + (tick - m_from) / (m_to - m_from) * plot.width();
}

double SequenceChart::tickAtX(double x) const
{
    const QRectF plot = plotArea();
    return m_from + (x - plot.left()) / std::max(1.0, plot.width()) * (m_to - m_from);
}

void SequenceChart::refresh()
{
    m_ticks = m_trajectory.tickCount();
    m_extremes = m_ticks > 0 ? m_trajectory.extremes(1, m_ticks) : Trajectory::Extremes {};
    fitPositions();
    setHoverText({});
    if (m_playhead && *m_playhead > m_ticks)
        m_playhead.reset();
    // While a boundary is dragged the scale stays, so the boundary stays under the pointer.
    const bool boundaryDragged = m_pointDrag && m_pointDrag->hit.channel < 0;
    if (m_fitted && !boundaryDragged)
        fitAll();
    else
        showTicks(m_from, m_to);
    // While a point is dragged the readout follows the positions it changes.
    if (m_pointDrag)
        hoverAt(m_pointer);
}

// The position axis covers the sliders' range and whatever the shown
// channels reach beyond it (a file's 600, a wrap to 65535).
void SequenceChart::fitPositions()
{
    int low = 0;
    int high = ServoMax;
    for (std::size_t k = 0; k < ServoCount; ++k) {
        if (!m_shown[k] || m_ticks <= 0)
            continue;
        low = std::min<int>(low, m_extremes.lowest[k]);
        high = std::max<int>(high, m_extremes.highest[k]);
    }
    const double margin = (high - low) * 0.03;
    m_lowest = low - margin;
    m_highest = high + margin;
    m_positionAxis.setRange(m_lowest, m_highest, 8);
    measureLabels();
    m_curvePictureStale = true;
}

// The position labels' width sets where the plot begins.
void SequenceChart::measureLabels()
{
    const QFontMetricsF metrics(font());
    m_lineHeight = metrics.height();
    m_timeLabelWidth = shaped(QStringLiteral("000.0")).size().width();
    m_positionLabelWidth = 0;
    for (const double value : m_positionAxis.ticks())
        m_positionLabelWidth = std::max(m_positionLabelWidth, shaped(m_positionAxis.label(value)).size().width());
}

// A text of the chart laid out in its font, kept for the next paints. The
// texts are step numbers and axis labels: a few thousand at most, unless a
// long zoom through the run keeps making new time labels.
const QStaticText& SequenceChart::shaped(const QString& text)
{
    constexpr qsizetype MostKept = 4096;
    auto found = m_shapedTexts.find(text);
    if (found == m_shapedTexts.end()) {
        if (m_shapedTexts.size() >= MostKept)
            m_shapedTexts.clear();
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
        laidOut.prepare(QTransform(), font());
        found = m_shapedTexts.insert(text, laidOut);
    }
    return *found;
}

void SequenceChart::fitAll()
{
    showTicks(0, static_cast<double>(std::max<std::int64_t>(m_ticks, static_cast<std::int64_t>(NarrowestTicks))));
    m_fitted = true;
}

// Keeps the stretch inside the run and at least NarrowestTicks wide.
void SequenceChart::showTicks(double from, double to)
{
    const double extent = std::max(static_cast<double>(m_ticks), NarrowestTicks);
    const double span = std::clamp(to - from, NarrowestTicks, extent);
    from = std::clamp(from, 0.0, extent - span);
    m_from = from;
    m_to = from + span;
    m_fitted = span >= extent;
    m_timeAxis.setRange(m_from * Trajectory::SecondsPerTick, m_to * Trajectory::SecondsPerTick, 10);
    redraw();
}

void SequenceChart::redraw()
{
    drawCurves();
    placeMarks();
    if (m_hoverTick && (*m_hoverTick < 1 || *m_hoverTick > m_ticks))
        setHoverText({});
    viewport()->update();
}

void SequenceChart::drawCurves()
{
    std::array<QList<QPointF>, ServoCount>& points = m_points;
    for (auto& list : points)
        list.clear();
    m_curvePictureStale = true;
    if (m_ticks > 0) {
        const auto columns = static_cast<int>(std::max(1.0, std::floor(plotArea().width())));
        const auto first = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(m_from)));
        const auto last = std::min<std::int64_t>(m_ticks, static_cast<std::int64_t>(std::ceil(m_to)) + 1);
        m_pointsPerColumn = last - first + 1 > 2 * std::int64_t { columns };
        if (!m_pointsPerColumn) {
            // Every tick a point of its own.
            m_trajectory.forEachPose(first, last, [&](std::int64_t tick, const ServoPositions& pose) {
                for (std::size_t k = 0; k < pose.size(); ++k)
                    points[k].append({ static_cast<double>(tick), static_cast<double>(pose[k]) });
            });
        } else {
            // The lowest and highest of each column, in the order that joins
            // the previous column with the shorter stroke.
            const double perColumn = (m_to - m_from) / columns;
            for (auto& list : points)
                list.reserve(2 * columns);
            // The columns' extremes in one pass over the run.
            std::vector<Trajectory::Stretch> stretches;
            stretches.reserve(static_cast<std::size_t>(columns));
            for (int column = 0; column < columns; ++column) {
                const auto low
                    = std::max(first, static_cast<std::int64_t>(std::floor(m_from + column * perColumn)) + 1);
                const auto high
                    = std::min(last, static_cast<std::int64_t>(std::floor(m_from + (column + 1) * perColumn)));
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
    }
}

// The shown curves in plot pixels, made when they are next painted.
void SequenceChart::paintCurves()
{
    const QRectF plot = plotArea();
    const qreal ratio = viewport()->devicePixelRatioF();
    const QSize size = (plot.size() * ratio).toSize().expandedTo({ 1, 1 });
    if (m_curvePicture.size() != size)
        m_curvePicture = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_curvePicture.setDevicePixelRatio(ratio);
    m_curvePicture.fill(Qt::transparent);
    m_curvePictureStale = false;
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    const double xScale = plot.width() / (m_to - m_from);
    const double yScale = plot.height() / (m_highest - m_lowest);
    QPolygonF line;
    for (std::size_t k = 0; k < ServoCount; ++k) {
        if (!m_shown[k] || m_points[k].isEmpty())
            continue;
        line.resize(m_points[k].size());
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QPointF& point = m_points[k][i];
            line[i] = { (point.x() - m_from) * xScale, plot.height() - (point.y() - m_lowest) * yScale };
        }
        const QColor colour = channelColour(static_cast<int>(k));
        if (m_pointsPerColumn) {
            // Two points a pixel column at most, all within the plot.
            const QRgb pixel = colour.rgba(); // opaque: premultiplied alike
            // The picture's own pixels, fetched once: each fetch looks whether it must be copied first.
            auto* pixels = reinterpret_cast<QRgb*>(m_curvePicture.bits());
            const qsizetype pixelsPerLine = m_curvePicture.bytesPerLine() / qsizetype { sizeof(QRgb) };
            for (qsizetype i = 0; i < line.size(); ++i)
                plotLine(pixels, pixelsPerLine, m_curvePicture.size(), line[i] * ratio,
                    line[std::min(i + 1, line.size() - 1)] * ratio, pixel);
            continue;
        }
        // Ticks wider than a pixel, some of them beyond the plot: QPainter clips.
        QPainter painter(&m_curvePicture);
        painter.setPen(QPen(colour, 0));
        if (line.size() == 1)
            painter.drawPoint(line.first());
        else
            painter.drawPolyline(line);
    }
}

// Boundaries in view, no closer than two pixels, labelled where the label
// has room; the failures of the run in view.
void SequenceChart::placeMarks()
{
    m_boundaries.clear();
    m_failures.clear();
    if (m_ticks <= 0)
        return;
    double lastLine = -1e9;
    double lastLabelEnd = -1e9;
    const int moves = m_trajectory.moveCount();
    const auto firstInView = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(m_from)) + 1);
    for (int index = m_trajectory.moveAt(firstInView); index >= 0 && index < moves; ++index) {
        const Trajectory::Move move = m_trajectory.move(index);
        const auto start = static_cast<double>(move.start);
        if (start > m_to)
            break;
        if (start < m_from)
            continue;
        const double x = xOfTick(start);
        if (x - lastLine < 2)
            continue;
        lastLine = x;
        const bool labelled = x >= lastLabelEnd;
        if (labelled)
            lastLabelEnd = x + shaped(QString::number(move.step)).size().width() + LabelGap;
        m_boundaries.push_back({ x, move.step, labelled });
    }
    for (const Trajectory::Failure& failure : m_trajectory.failures()) {
        const auto tick = static_cast<double>(failure.tick);
        if (tick >= m_from && tick <= m_to)
            m_failures.push_back({ xOfTick(tick),
                QStringLiteral("krok %1: %2").arg(failure.step).arg(QString::fromStdString(failure.text)) });
    }
}

QStringList SequenceChart::failureTexts() const
{
    QStringList texts;
    for (const Mark& mark : m_failures)
        texts << mark.text;
    return texts;
}

void SequenceChart::setChannelShown(int channel, bool shown)
{
    const auto k = static_cast<std::size_t>(channel);
    if (m_shown.at(k) == shown)
        return;
    m_shown[k] = shown;
    fitPositions();
    redraw(); // the position labels may have changed width, and the plot with them
}

bool SequenceChart::channelShown(int channel) const
{
    return m_shown.at(static_cast<std::size_t>(channel));
}

// Only the columns of the old and the new line are drawn again.
void SequenceChart::updateColumnAt(double x)
{
    const QRectF plot = plotArea();
    viewport()->update(QRect(
        static_cast<int>(std::floor(x)) - 2, static_cast<int>(plot.top()) - 1, 5, static_cast<int>(plot.height()) + 2));
}

void SequenceChart::setPlayhead(std::int64_t tick)
{
    std::optional<std::int64_t> shown;
    if (tick >= 0 && tick <= m_ticks)
        shown = tick;
    if (shown == m_playhead)
        return;
    if (m_playhead)
        updateColumnAt(xOfTick(static_cast<double>(*m_playhead)));
    m_playhead = shown;
    if (m_playhead)
        updateColumnAt(xOfTick(static_cast<double>(*m_playhead)));
}

void SequenceChart::setHoverText(const QString& text)
{
    if (text.isEmpty() && m_hoverTick) {
        updateColumnAt(xOfTick(static_cast<double>(*m_hoverTick)));
        m_hoverTick.reset();
    }
    if (text == m_hoverText)
        return;
    m_hoverText = text;
    emit hoverTextChanged(m_hoverText);
}

void SequenceChart::hoverAt(const QPointF& position)
{
    if (m_ticks <= 0 || !plotArea().contains(position)) {
        setHoverText({});
        return;
    }
    const auto tick = std::clamp<std::int64_t>(std::llround(tickAtX(position.x())), 1, m_ticks);
    if (m_hoverTick == tick)
        return;
    if (m_hoverTick)
        updateColumnAt(xOfTick(static_cast<double>(*m_hoverTick)));
    m_hoverTick = tick;
    updateColumnAt(xOfTick(static_cast<double>(tick)));

    const ServoPositions pose = m_trajectory.poseAt(tick);
    QString text = QStringLiteral("takt %1 · %2 s · krok %3 ·")
                       .arg(tick)
                       .arg(StepListModel::secondsText(tick))
                       .arg(m_trajectory.move(m_trajectory.moveAt(tick)).step);
    for (std::size_t k = 0; k < pose.size(); ++k)
        text += QStringLiteral("  %1 %2").arg(QChar(u'A' + static_cast<int>(k))).arg(pose[k]);
    setHoverText(text);
}

void SequenceChart::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    redraw();
}

void SequenceChart::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_shapedTexts.clear();
        measureLabels();
        redraw();
    }
}

void SequenceChart::wheelEvent(QWheelEvent* event)
{
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) {
        event->ignore();
        return;
    }
    const double factor = std::pow(ZoomPerNotch, -notches);
    const double anchor = std::clamp(tickAtX(event->position().x()), m_from, m_to);
    showTicks(anchor - (anchor - m_from) * factor, anchor + (m_to - anchor) * factor);
    hoverAt(event->position());
    event->accept();
}

double SequenceChart::yOfPosition(double position) const
{
    const QRectF plot = plotArea();
    return plot.top() + plot.height() - (position - m_lowest) * plot.height() / (m_highest - m_lowest);
}

// The steps that stand between ticks `from` and `to`: step 0 at the start,
// every other where the move into it ends.
template <typename Visit> void SequenceChart::forEachStepNear(double from, double to, Visit&& visit)
{
    if (m_ticks <= 0)
        return;
    if (from <= 0)
        visit(0, std::int64_t { 0 });
    const int moves = m_trajectory.moveCount();
    const auto first = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(from)), 1, m_ticks);
    for (int index = m_trajectory.moveAt(first); index >= 0 && index < moves; ++index) {
        const Trajectory::Move move = m_trajectory.move(index);
        const std::int64_t end = move.start + move.ticks;
        if (static_cast<double>(end) < from)
            continue;
        if (static_cast<double>(end) > to)
            break;
        visit(move.step, end);
    }
}

std::optional<SequenceChart::StepHit> SequenceChart::hitAt(const QPointF& position)
{
    const QRectF plot = plotArea();
    if (m_ticks <= 0 || !plot.adjusted(-StepGrip, -StepGrip, StepGrip, StepGrip).contains(position))
        return std::nullopt;
    const double grip = StepGrip * (m_to - m_from) / std::max(1.0, plot.width());
    const double tick = tickAtX(position.x());
    const StepTable& table = m_trajectory.table();
    struct Near {
        double distance;
        StepHit hit;
    };
    std::vector<Near> points;
    std::optional<Near> boundary;
    int boundaries = 0;
    forEachStepNear(tick - grip, tick + grip, [&](int step, std::int64_t at) {
        const double dx = std::abs(xOfTick(static_cast<double>(at)) - position.x());
        if (dx > StepGrip || step < 0 || step > LastStepIndex)
            return;
        ++boundaries;
        if (!boundary || dx < boundary->distance)
            boundary = Near { dx, { step, -1 } };
        for (int k = 0; k < ServoCount; ++k) {
            if (!m_shown[static_cast<std::size_t>(k)])
                continue;
            const double y = yOfPosition(table.Steps[static_cast<std::size_t>(step)].Servo[k]);
            const double distance = std::hypot(dx, y - position.y());
            if (distance <= StepGrip)
                points.push_back({ distance, { step, k } });
        }
    });
    // Boundaries closer together than the grip (a long run seen whole) are
    // left to panning: only a point of them is taken there.
    if (points.empty())
        return boundary && boundaries == 1 ? std::optional(boundary->hit) : std::nullopt;
    const auto nearest = std::min_element(
        points.begin(), points.end(), [](const Near& a, const Near& b) { return a.distance < b.distance; });
    for (const Near& point : points)
        if (point.hit.channel == m_preferredChannel && point.distance <= nearest->distance + OverlapPixels)
            return point.hit;
    return nearest->hit;
}

std::optional<QPointF> SequenceChart::pointOf(int step, int channel)
{
    if (step < 0 || step > LastStepIndex || channel < 0 || channel >= ServoCount || m_ticks <= 0)
        return std::nullopt;
    std::int64_t at = 0;
    if (step > 0) {
        const std::optional<Trajectory::Move> move = m_trajectory.moveInto(step);
        if (!move)
            return std::nullopt;
        at = move->start + move->ticks;
    }
    const TStep& record = m_trajectory.table().Steps[static_cast<std::size_t>(step)];
    return QPointF(xOfTick(static_cast<double>(at)), yOfPosition(record.Servo[channel]));
}

void SequenceChart::updateAround(std::optional<StepHit> hit)
{
    if (!hit)
        return;
    if (const std::optional<QPointF> at = pointOf(hit->step, hit->channel))
        viewport()->update(QRectF(*at - QPointF(8, 8), QSizeF(16, 16)).toAlignedRect());
}

void SequenceChart::setHighlight(std::optional<StepHit> hit)
{
    if (hit && hit->channel < 0)
        hit.reset(); // a boundary has no point to mark
    if (hit == m_highlight)
        return;
    updateAround(m_highlight);
    m_highlight = hit;
    updateAround(m_highlight);
}

void SequenceChart::endPointDrag(bool cancelled)
{
    const bool boundary = m_pointDrag->hit.channel < 0;
    const bool fitted = m_pointDrag->fitted;
    m_pointDrag.reset();
    releaseKeyboard();
    viewport()->unsetCursor();
    if (boundary) {
        emit boundaryDragEnded(cancelled);
        if (fitted)
            fitAll(); // the whole run in view again, however long it now is
    } else {
        emit pointDragEnded(cancelled);
    }
}

bool SequenceChart::event(QEvent* event)
{
    // Escape ends a drag before any of the window's shortcuts take it.
    if (event->type() == QEvent::ShortcutOverride && m_pointDrag
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

bool SequenceChart::onPlayhead(const QPointF& position) const
{
    return m_playhead && std::abs(position.x() - xOfTick(static_cast<double>(*m_playhead))) <= PlayheadGrip;
}

std::int64_t SequenceChart::tickUnder(const QPointF& position) const
{
    return std::clamp<std::int64_t>(std::llround(tickAtX(position.x())), 1, std::max<std::int64_t>(m_ticks, 1));
}

void SequenceChart::mousePressEvent(QMouseEvent* event)
{
    const QRectF grip = plotArea().adjusted(-StepGrip, -StepGrip, StepGrip, StepGrip);
    if (event->button() != Qt::LeftButton || !grip.contains(event->position()) || m_pointDrag) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_pointer = event->position();
    if (m_ticks > 0 && onPlayhead(event->position())) {
        // The marker taken: dragging it scrubs instead of panning.
        m_draggingPlayhead = true;
        viewport()->setCursor(Qt::SizeHorCursor);
        emit playheadDragged(tickUnder(event->position()));
        event->accept();
        return;
    }
    if (const std::optional<StepHit> hit = hitAt(event->position())) {
        emit stepPressed(hit->step, event->modifiers());
        // Step 0's boundary is the start of the run: its time moves nothing.
        if (hit->channel >= 0 || hit->step > 0) {
            m_pointDrag = PointDrag { *hit, event->position().y(), 0, m_fitted };
            setHighlight(hit);
            grabKeyboard(); // Escape reaches the drag wherever the focus is
            if (hit->channel >= 0) {
                viewport()->setCursor(Qt::SizeVerCursor);
                emit pointDragStarted(hit->step, hit->channel);
            } else {
                viewport()->setCursor(Qt::SizeHorCursor);
                emit boundaryDragStarted(hit->step);
            }
        }
        event->accept();
        return;
    }
    if (!plotArea().contains(event->position())) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_dragStart = event->position();
    m_dragFrom = m_from;
    m_dragTo = m_to;
    viewport()->setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void SequenceChart::mouseMoveEvent(QMouseEvent* event)
{
    m_pointer = event->position();
    if (m_pointDrag && m_pointDrag->hit.channel < 0) {
        emit boundaryDragged(std::llround(tickAtX(event->position().x())));
        hoverAt(event->position());
        event->accept();
        return;
    }
    if (m_pointDrag) {
        const QRectF plot = plotArea();
        const double perPixel = (m_highest - m_lowest) / std::max(1.0, plot.height());
        const auto offset = static_cast<int>(std::lround((m_pointDrag->pressY - event->position().y()) * perPixel));
        if (offset != m_pointDrag->offset) {
            m_pointDrag->offset = offset;
            emit pointDragged(offset);
        }
        hoverAt(event->position());
        event->accept();
        return;
    }
    if (!m_draggingPlayhead && !m_dragStart)
        setHighlight(hitAt(event->position()));
    if (m_draggingPlayhead)
        emit playheadDragged(tickUnder(event->position()));
    else if (m_dragStart) {
        const double shift
            = -(event->position().x() - m_dragStart->x()) * (m_dragTo - m_dragFrom) / std::max(1.0, plotArea().width());
        showTicks(m_dragFrom + shift, m_dragTo + shift);
    }
    hoverAt(event->position());
    event->accept();
}

void SequenceChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pointDrag && event->button() == Qt::LeftButton) {
        endPointDrag(false);
        event->accept();
        return;
    }
    if (m_draggingPlayhead && event->button() == Qt::LeftButton) {
        m_draggingPlayhead = false;
        viewport()->unsetCursor();
        emit playheadReleased();
        event->accept();
        return;
    }
    if (!m_dragStart || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    m_dragStart.reset();
    viewport()->unsetCursor();
    event->accept();
}

void SequenceChart::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    if (event->button() != Qt::LeftButton || m_ticks <= 0 || !plotArea().contains(at) || m_pointDrag || hitAt(at)) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    // On a curve: within the grip of a shown channel's pose at that tick.
    const std::int64_t tick = tickUnder(at);
    const ServoPositions pose = m_trajectory.poseAt(tick);
    for (std::size_t k = 0; k < pose.size(); ++k) {
        if (m_shown[k] && std::abs(yOfPosition(pose[k]) - at.y()) <= StepGrip) {
            m_dragStart.reset(); // the first click's press began a pan
            emit splitRequested(tick);
            event->accept();
            return;
        }
    }
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void SequenceChart::leaveEvent(QEvent* event)
{
    if (!m_pointDrag)
        setHighlight(std::nullopt);
    setHoverText({});
    QAbstractScrollArea::leaveEvent(event);
}

void SequenceChart::keyPressEvent(QKeyEvent* event)
{
    if (m_pointDrag) {
        if (event->key() == Qt::Key_Escape)
            endPointDrag(true);
        event->accept(); // the drag has the keys
        return;
    }
    const double middle = (m_from + m_to) / 2;
    switch (event->key()) {
    case Qt::Key_Home:
        fitAll();
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        showTicks(middle - (middle - m_from) / ZoomPerNotch, middle + (m_to - middle) / ZoomPerNotch);
        break;
    case Qt::Key_Minus:
        showTicks(middle - (middle - m_from) * ZoomPerNotch, middle + (m_to - middle) * ZoomPerNotch);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void SequenceChart::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRectF rect = event->rect();
    const QRectF plot = plotArea();
    painter.fillRect(rect, BackgroundColour);
    // A playhead or a hover line repaints a strip of the plot: the axes'
    // texts lie outside it.
    drawAxes(painter, plot, !plot.contains(rect));
    drawMarks(painter, plot, rect);
}

void SequenceChart::drawAxes(QPainter& painter, const QRectF& plot, bool withText)
{
    const QFontMetricsF metrics(font());
    const std::vector<double> times = m_timeAxis.ticks();
    const std::vector<double> positions = m_positionAxis.ticks();
    const auto xOf = [&](double seconds) {
        return plot.left() + (seconds - m_timeAxis.min()) / (m_timeAxis.max() - m_timeAxis.min()) * plot.width();
    };
    const auto yOf = [&](double position) {
        return plot.bottom()
            - (position - m_positionAxis.min()) / (m_positionAxis.max() - m_positionAxis.min()) * plot.height();
    };
    painter.setPen(QPen(GridColour, 0));
    for (const double seconds : times)
        painter.drawLine(QPointF(xOf(seconds), plot.top()), QPointF(xOf(seconds), plot.bottom()));
    for (const double position : positions)
        painter.drawLine(QPointF(plot.left(), yOf(position)), QPointF(plot.right(), yOf(position)));
    painter.setPen(QPen(AxisColour, 0));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    for (const double seconds : times)
        painter.drawLine(QPointF(xOf(seconds), plot.bottom()), QPointF(xOf(seconds), plot.bottom() + TickLength));
    for (const double position : positions)
        painter.drawLine(QPointF(plot.left() - TickLength, yOf(position)), QPointF(plot.left(), yOf(position)));
    if (!withText)
        return;

    painter.setPen(AxisTextColour);
    // Laid-out texts are placed by their top left corner, a line's ascent above its base line.
    const double labelTop = plot.bottom() + TickLength;
    for (const double seconds : times) {
        const QStaticText& text = shaped(m_timeAxis.label(seconds));
        painter.drawStaticText(QPointF(xOf(seconds) - text.size().width() / 2, labelTop), text);
    }
    for (const double position : positions) {
        const QStaticText& text = shaped(m_positionAxis.label(position));
        painter.drawStaticText(
            QPointF(plot.left() - TickLength - 2 - text.size().width(), yOf(position) - metrics.height() / 2), text);
    }
    // The titles in bold, as charts have them; bold letters are as tall.
    QFont titleFont = font();
    titleFont.setBold(true);
    const QFontMetricsF titleMetrics(titleFont);
    painter.setFont(titleFont);
    const QString& timeTitle = m_timeAxis.titleText();
    painter.drawText(QPointF(plot.center().x() - titleMetrics.horizontalAdvance(timeTitle) / 2,
                         labelTop + metrics.height() + TitleGap + titleMetrics.ascent()),
        timeTitle);
    const QString& positionTitle = m_positionAxis.titleText();
    painter.save();
    painter.translate(Margins.left() + titleMetrics.ascent(), plot.center().y());
    painter.rotate(-90);
    painter.drawText(QPointF(-titleMetrics.horizontalAdvance(positionTitle) / 2, 0), positionTitle);
    painter.restore();
    painter.setFont(font());
}

// Step boundaries, curves, failures, the hover line and the playhead.
void SequenceChart::drawMarks(QPainter& painter, const QRectF& plot, const QRectF& rect)
{
    painter.save();
    painter.setClipRect(plot.adjusted(-1, -1, 1, 1));
    const QFontMetricsF metrics(font());

    if (m_ticks <= 0) {
        painter.setPen(BoundaryLabelColour);
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("Sekwencja nie ma ruchów: START nic nie odtworzy"));
        painter.restore();
        return;
    }

    painter.setPen(QPen(BoundaryColour, 0));
    for (const Boundary& boundary : m_boundaries)
        if (boundary.x >= rect.left() - 1 && boundary.x <= rect.right() + 1)
            painter.drawLine(QPointF(boundary.x, plot.top()), QPointF(boundary.x, plot.bottom()));

    if (m_curvePictureStale || m_curvePicture.size() != (plot.size() * viewport()->devicePixelRatioF()).toSize())
        paintCurves();
    const QRectF wanted = rect.intersected(plot);
    const qreal ratio = m_curvePicture.devicePixelRatio();
    painter.drawImage(
        wanted, m_curvePicture, QRectF((wanted.topLeft() - plot.topLeft()) * ratio, wanted.size() * ratio));
    painter.setPen(BoundaryLabelColour);
    for (const Boundary& boundary : m_boundaries)
        if (boundary.labelled)
            painter.drawStaticText(QPointF(boundary.x + 2, plot.top() + 1), shaped(QString::number(boundary.step)));

    double textTop = plot.top() + 2 * metrics.height();
    for (const Mark& failure : m_failures) {
        painter.setPen(QPen(FailureColour, 0, Qt::DashLine));
        painter.drawLine(QPointF(failure.x, plot.top()), QPointF(failure.x, plot.bottom()));
        painter.setPen(FailureColour);
        const double width = metrics.horizontalAdvance(failure.text);
        const double left = std::min(failure.x + 3, plot.right() - width - 2);
        painter.drawText(QPointF(left, textTop), failure.text);
        textTop += metrics.height();
        if (textTop > plot.bottom())
            textTop = plot.top() + 2 * metrics.height();
    }

    if (m_highlight && m_shown[static_cast<std::size_t>(m_highlight->channel)]) {
        if (const std::optional<QPointF> at = pointOf(m_highlight->step, m_highlight->channel)) {
            painter.setPen(QPen(channelColour(m_highlight->channel), 2));
            painter.setBrush(BackgroundColour);
            painter.drawEllipse(*at, 4, 4);
            painter.setBrush(Qt::NoBrush);
        }
    }
    if (m_hoverTick) {
        painter.setPen(QPen(HoverColour, 0, Qt::DotLine));
        const double x = xOfTick(static_cast<double>(*m_hoverTick));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    if (m_playhead) {
        painter.setPen(QPen(PlayheadColour, 2));
        const double x = xOfTick(static_cast<double>(*m_playhead));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    painter.restore();
}
