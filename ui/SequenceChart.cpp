/*
 * Draws servo positions over time and lets the user zoom, drag and read them off. refresh takes
 * the tick count and extremes from the trajectory, showTicks settles the visible stretch m_from to
 * m_to in ticks, and redraw rebuilds curve points and marks for it. The QChart supplies just the
 * axes and plot area; drawForeground paints the rest, copying the curves from a cached pixmap so
 * that a moving playhead or hover line costs a few pixel columns. Marks are stored in pixels and
 * go stale with the range or plot area. After the trajectory changes, refresh must run, as its
 * length and extremes are cached here.
 */
#include "ui/SequenceChart.h"

#include "playback/Trajectory.h"
#include "ui/StepListModel.h"

#include <QChart>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QValueAxis>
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

// A tick interval of 1, 2 or 5 times a power of ten giving about `count` ticks.
double niceInterval(double span, int count)
{
    // For the plain position axis the span is about 541.7 and count 8: raw is 67.7, power 10, and
    // 10, 20 and 50 are too small, so the result is 100. The span must be above zero, since log10
    // has no finite value there.
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double step : { 1.0, 2.0, 5.0 })
        if (raw <= step * power)
            return step * power;
    return 10 * power;
}

// Each change lays the chart out again, so only what changed is set, and in
// the order that never asks for more ticks than either the old or the new
// range has: the old interval over a much wider range could make millions.
void setTicks(QValueAxis* axis, double low, double high, int count)
{
    const double interval = niceInterval(high - low, count);
    if (axis->tickType() != QValueAxis::TicksDynamic) {
        // Anchored at 0, ticks fall on multiples of the interval and not on the range's uneven
        // lower end.
        axis->setTickAnchor(0);
        axis->setTickInterval(interval);
        axis->setTickType(QValueAxis::TicksDynamic);
    }
    const bool sameRange = axis->min() == low && axis->max() == high;
    if (interval >= axis->tickInterval()) {
        if (interval != axis->tickInterval())
            axis->setTickInterval(interval);
        if (!sameRange)
            axis->setRange(low, high);
    } else {
        if (!sameRange)
            axis->setRange(low, high);
        axis->setTickInterval(interval);
    }
    // An interval of 0.5 needs one decimal, 0.02 two; from 1 upwards the exponent is not negative
    // and no decimals are shown.
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(interval))));
    const QString format = QStringLiteral("%.%1f").arg(decimals);
    if (axis->labelFormat() != format)
        axis->setLabelFormat(format);
}

} // namespace

SequenceChart::SequenceChart(Trajectory& trajectory, QWidget* parent)
    : QChartView(parent)
    , m_trajectory(trajectory)
    , m_chart(chart()) // the view's own: setChart would leave it behind
    , m_timeAxis(new QValueAxis)
    , m_positionAxis(new QValueAxis)
{
    m_chart->legend()->hide();
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->setMargins(QMargins(4, 4, 8, 4));
    m_chart->setBackgroundRoundness(0);
    m_timeAxis->setTitleText(QStringLiteral("czas [s]"));
    m_positionAxis->setTitleText(QStringLiteral("pozycja"));
    // addAxis hands the axis over to the chart, which deletes it.
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_chart->addAxis(m_positionAxis, Qt::AlignLeft);
    m_shown.fill(true);
    setRenderHint(QPainter::Antialiasing, false);
    setMouseTracking(true);
    // Without tracking, move events come only while a button is held, and hovering would show
    // nothing. The viewport is the widget that receives them.
    viewport()->setMouseTracking(true);
    // The zoom keys need keyboard focus, by click or Tab.
    setFocusPolicy(Qt::StrongFocus);
    // Axis labels take their room once laid out: the columns follow.
    connect(m_chart, &QChart::plotAreaChanged, this, [this] { redraw(); });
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
    // A channel out of range gets the colour of the nearest end instead of reading past the table.
    return colours[std::clamp(channel, 0, ServoCount - 1)];
}

QRectF SequenceChart::plotArea() const
{
    return m_chart->plotArea();
}

double SequenceChart::ticksPerColumn() const
{
    return (m_to - m_from) / std::max(1.0, std::floor(plotArea().width()));
}

// The inverse of tickAtX, without rounding or clamping. With 100 to 300 ticks in view and a plot
// 400 wide starting at 50, tick 150 lies at 50 + 0.25 * 400 = 150.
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
    // This also forgets the hovered tick; otherwise hoverAt would take the same tick for unchanged
    // and keep the text of the old pose.
    setHoverText({});
    if (m_playhead && *m_playhead > m_ticks)
        m_playhead.reset();
    // A view of the whole run follows its new length; a zoomed one keeps its stretch, fitted into
    // the new length by showTicks.
    if (m_fitted)
        fitAll();
    else
        showTicks(m_from, m_to);
}

// The position axis covers the sliders' range and whatever the shown
// channels reach beyond it (a file's 600, a wrap to 65535).
void SequenceChart::fitPositions()
{
    int low = 0;
    int high = ServoMax;
    // Hidden channels do not count, so hiding one that reaches 65535 brings the scale back to the
    // sliders' range. With nothing beyond 0 to 511 the margin is 15.33 and the axis runs from
    // -15.33 to 526.33.
    for (std::size_t k = 0; k < ServoCount; ++k) {
        if (!m_shown[k] || m_ticks <= 0)
            continue;
        low = std::min<int>(low, m_extremes.lowest[k]);
        high = std::max<int>(high, m_extremes.highest[k]);
    }
    const double margin = (high - low) * 0.03;
    m_lowest = low - margin;
    m_highest = high + margin;
    setTicks(m_positionAxis, m_lowest, m_highest, 8);
    // The vertical scale is baked into the curve pixmap.
    m_curvePictureStale = true;
}

void SequenceChart::fitAll()
{
    showTicks(0, static_cast<double>(std::max<std::int64_t>(m_ticks, static_cast<std::int64_t>(NarrowestTicks))));
    m_fitted = true;
}

// Keeps the stretch inside the run and at least NarrowestTicks wide.
void SequenceChart::showTicks(double from, double to)
{
    // Taking the larger of the two keeps the bounds of the clamp below in order even for an empty
    // or very short run.
    const double extent = std::max(static_cast<double>(m_ticks), NarrowestTicks);
    const double span = std::clamp(to - from, NarrowestTicks, extent);
    // A stretch over the edge is shifted, not cut: in a run of 1000 ticks, 900 to 1100 becomes 800
    // to 1000 and keeps its width as long as that is not below NarrowestTicks.
    from = std::clamp(from, 0.0, extent - span);
    m_from = from;
    m_to = from + span;
    m_fitted = span >= extent;
    // New labels can change the plot area, which calls redraw through the constructor's
    // connection, so m_from and m_to must be set by now. That signal need not come, hence the
    // redraw below.
    setTicks(m_timeAxis, m_from * Trajectory::SecondsPerTick, m_to * Trajectory::SecondsPerTick, 10);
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
        // One tick beyond each edge is taken where the run has it, so the curves run on to the
        // border of the plot: 10.4 to 20.6 gives ticks 10 to 22.
        const auto first = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(m_from)));
        const auto last = std::min<std::int64_t>(m_ticks, static_cast<std::int64_t>(std::ceil(m_to)) + 1);
        // Up to two ticks per column, as many points as the reduced form may need, nothing is
        // gained by reducing.
        if (last - first + 1 <= 2 * std::int64_t { columns }) {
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
            std::array<double, ServoCount> previous {};
            bool started = false;
            for (int column = 0; column < columns; ++column) {
                // Each column starts one tick after the end of the one before, so no tick is
                // counted twice or lost between them. From 0 with 2.5 ticks per column they hold 1
                // to 2, 3 to 5, 6 to 7.
                const auto low
                    = std::max(first, static_cast<std::int64_t>(std::floor(m_from + column * perColumn)) + 1);
                const auto high
                    = std::min(last, static_cast<std::int64_t>(std::floor(m_from + (column + 1) * perColumn)));
                if (high < low)
                    continue;
                const Trajectory::Extremes range = m_trajectory.extremes(low, high);
                const double x = static_cast<double>(low + high) / 2;
                for (std::size_t k = 0; k < ServoCount; ++k) {
                    const double lowest = range.lowest[k];
                    const double highest = range.highest[k];
                    // If the previous column ended at 300 and this one spans 100 to 290, the
                    // distances are 200 and 10, so 290 comes first and the column ends at 100.
                    const bool upward = !started || std::abs(previous[k] - lowest) <= std::abs(previous[k] - highest);
                    points[k].append({ x, upward ? lowest : highest });
                    // A column where the servo stands still needs one point.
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
    // The pixmap is sized in device pixels to stay sharp on scaled screens; the device pixel ratio
    // set on it lets the painter go on in plot units.
    const QSize size = (plot.size() * ratio).toSize();
    if (m_curvePicture.size() != size)
        m_curvePicture = QPixmap(size.expandedTo({ 1, 1 }));
    m_curvePicture.setDevicePixelRatio(ratio);
    m_curvePicture.fill(Qt::transparent);
    m_curvePictureStale = false;
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    QPainter painter(&m_curvePicture);
    const double xScale = plot.width() / (m_to - m_from);
    const double yScale = plot.height() / (m_highest - m_lowest);
    QPolygonF line;
    for (std::size_t k = 0; k < ServoCount; ++k) {
        if (!m_shown[k] || m_points[k].isEmpty())
            continue;
        line.resize(m_points[k].size());
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QPointF& point = m_points[k][i];
            // Pixels grow downwards, positions upwards. In a plot 400 high showing 0 to 500,
            // position 125 comes to 400 - 125 * 0.8 = 300.
            line[i] = { (point.x() - m_from) * xScale, plot.height() - (point.y() - m_lowest) * yScale };
        }
        painter.setPen(QPen(channelColour(static_cast<int>(k)), 0));
        // A polyline of a single point would draw nothing.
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
    const QFontMetricsF metrics(font());
    double lastLine = -1e9;
    double lastLabelEnd = -1e9;
    const int moves = m_trajectory.moveCount();
    const auto firstInView = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(m_from)) + 1);
    for (int index = m_trajectory.moveAt(firstInView); index >= 0 && index < moves; ++index) {
        const Trajectory::Move move = m_trajectory.move(index);
        const auto start = static_cast<double>(move.start);
        if (start > m_to)
            break;
        // The move under way at the left edge usually began before it; its boundary is out of
        // view.
        if (start < m_from)
            continue;
        const double x = xOfTick(start);
        if (x - lastLine < 2)
            continue;
        lastLine = x;
        // With a label 14 pixels wide at x 100 the next one may start at 120: a boundary at 110
        // gets its line but no number.
        const bool labelled = x >= lastLabelEnd;
        if (labelled)
            lastLabelEnd = x + metrics.horizontalAdvance(QString::number(move.step)) + LabelGap;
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
    // at() throws for a channel out of range; a negative one turns into a huge index and throws as
    // well.
    if (m_shown.at(k) == shown)
        return;
    m_shown[k] = shown;
    fitPositions();
    // Points are kept for hidden channels too, so repainting the pixmap is enough and the
    // trajectory is not read again.
    viewport()->update();
}

bool SequenceChart::channelShown(int channel) const
{
    return m_shown.at(static_cast<std::size_t>(channel));
}

// Only the columns of the old and the new line are drawn again.
void SequenceChart::updateColumnAt(double x)
{
    const QRectF plot = plotArea();
    // Five pixels around x cover the two-pixel playhead and the hover line, with room for
    // rounding.
    viewport()->update(QRect(
        static_cast<int>(std::floor(x)) - 2, static_cast<int>(plot.top()) - 1, 5, static_cast<int>(plot.height()) + 2));
}

void SequenceChart::setPlayhead(std::int64_t tick)
{
    std::optional<std::int64_t> shown;
    // Tick 0, before the first pose, is a valid place; a tick outside the run hides the playhead.
    if (tick >= 0 && tick <= m_ticks)
        shown = tick;
    if (shown == m_playhead)
        return;
    // The old column must be marked while m_playhead still holds the old tick, or the old line
    // would stay on screen.
    if (m_playhead)
        updateColumnAt(xOfTick(static_cast<double>(*m_playhead)));
    m_playhead = shown;
    if (m_playhead)
        updateColumnAt(xOfTick(static_cast<double>(*m_playhead)));
}

void SequenceChart::setHoverText(const QString& text)
{
    // An empty text is also the order to take the hover line away.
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
    // Poses are numbered from 1, so a pointer at the very left, say at tick 0.3, is given tick 1.
    const auto tick = std::clamp<std::int64_t>(std::llround(tickAtX(position.x())), 1, m_ticks);
    // Several pixels may share one tick when zoomed in; the pose is then not looked up again.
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
    QChartView::resizeEvent(event);
    redraw();
}

void SequenceChart::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120 units; finer devices send fractions, which zoom proportionally less.
    // A purely sideways scroll is left to others.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) {
        event->ignore();
        return;
    }
    const double factor = std::pow(ZoomPerNotch, -notches);
    const double anchor = std::clamp(tickAtX(event->position().x()), m_from, m_to);
    // The tick under the pointer keeps its place: with 0 to 400 in view, the anchor at 100 and a
    // factor of 0.5, the result is 50 to 250, where 100 is again a quarter of the way in. Near the
    // ends of the run showTicks may shift this.
    showTicks(anchor - (anchor - m_from) * factor, anchor + (m_to - anchor) * factor);
    // The view moved under a resting pointer, so the hovered tick may be another one.
    hoverAt(event->position());
    event->accept();
}

void SequenceChart::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !plotArea().contains(event->position())) {
        QChartView::mousePressEvent(event);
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
    if (m_dragStart) {
        // Measured from where the drag began and from the range shown then, so stops at the ends
        // of the run do not add up. With 400 ticks over 800 pixels, 200 pixels to the right shift
        // the view by -100 ticks.
        const double shift
            = -(event->position().x() - m_dragStart->x()) * (m_dragTo - m_dragFrom) / std::max(1.0, plotArea().width());
        showTicks(m_dragFrom + shift, m_dragTo + shift);
    }
    hoverAt(event->position());
    event->accept();
}

void SequenceChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragStart || event->button() != Qt::LeftButton) {
        QChartView::mouseReleaseEvent(event);
        return;
    }
    m_dragStart.reset();
    viewport()->unsetCursor();
    event->accept();
}

void SequenceChart::leaveEvent(QEvent* event)
{
    setHoverText({});
    QChartView::leaveEvent(event);
}

void SequenceChart::keyPressEvent(QKeyEvent* event)
{
    const double middle = (m_from + m_to) / 2;
    switch (event->key()) {
    case Qt::Key_Home:
        fitAll();
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // The same step as one wheel notch, but about the middle of the view.
        showTicks(middle - (middle - m_from) / ZoomPerNotch, middle + (m_to - middle) / ZoomPerNotch);
        break;
    case Qt::Key_Minus:
        showTicks(middle - (middle - m_from) * ZoomPerNotch, middle + (m_to - middle) * ZoomPerNotch);
        break;
    default:
        QChartView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void SequenceChart::drawForeground(QPainter* painter, const QRectF& rect)
{
    QChartView::drawForeground(painter, rect);
    const QRectF plot = plotArea();
    painter->save();
    painter->setClipRect(plot.adjusted(-1, -1, 1, 1));
    const QFontMetricsF metrics(font());

    if (m_ticks <= 0) {
        painter->setPen(BoundaryLabelColour);
        painter->drawText(plot, Qt::AlignCenter, QStringLiteral("Sekwencja nie ma ruchów: START nic nie odtworzy"));
        painter->restore();
        return;
    }

    painter->setPen(QPen(BoundaryColour, 0));
    for (const Boundary& boundary : m_boundaries)
        if (boundary.x >= rect.left() - 1 && boundary.x <= rect.right() + 1)
            painter->drawLine(QPointF(boundary.x, plot.top()), QPointF(boundary.x, plot.bottom()));

    // The pixmap is made here and not in redraw, so several changes before a paint cost one
    // drawing. The size test catches a new plot size or screen scale.
    if (m_curvePictureStale || m_curvePicture.size() != (plot.size() * viewport()->devicePixelRatioF()).toSize())
        paintCurves();
    const QRectF wanted = rect.intersected(plot);
    const qreal ratio = m_curvePicture.devicePixelRatio();
    // The source rectangle counts in device pixels: at a ratio of 2, what lies 100 from the plot's
    // left is read from 200.
    painter->drawPixmap(
        wanted, m_curvePicture, QRectF((wanted.topLeft() - plot.topLeft()) * ratio, wanted.size() * ratio));
    painter->setPen(BoundaryLabelColour);
    for (const Boundary& boundary : m_boundaries)
        if (boundary.labelled)
            painter->drawText(
                QPointF(boundary.x + 2, plot.top() + metrics.ascent() + 1), QString::number(boundary.step));

    double textTop = plot.top() + 2 * metrics.height();
    for (const Mark& failure : m_failures) {
        painter->setPen(QPen(FailureColour, 0, Qt::DashLine));
        painter->drawLine(QPointF(failure.x, plot.top()), QPointF(failure.x, plot.bottom()));
        painter->setPen(FailureColour);
        const double width = metrics.horizontalAdvance(failure.text);
        // Near the right edge the text moves left so that its end stays inside the plot.
        const double left = std::min(failure.x + 3, plot.right() - width - 2);
        painter->drawText(QPointF(left, textTop), failure.text);
        textTop += metrics.height();
        // Texts are stacked line by line so that neighbours do not overlap; at the bottom they
        // start again below the step numbers.
        if (textTop > plot.bottom())
            textTop = plot.top() + 2 * metrics.height();
    }

    if (m_hoverTick) {
        painter->setPen(QPen(HoverColour, 0, Qt::DotLine));
        const double x = xOfTick(static_cast<double>(*m_hoverTick));
        painter->drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    if (m_playhead) {
        painter->setPen(QPen(PlayheadColour, 2));
        const double x = xOfTick(static_cast<double>(*m_playhead));
        painter->drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    painter->restore();
}
