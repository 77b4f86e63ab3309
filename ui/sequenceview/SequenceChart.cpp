// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/SequenceChart.h"

#include "editor/RobotProfile.h"
#include "playback/Trajectory.h"
#include "ui/sequenceview/AxesLayer.h"
#include "ui/sequenceview/BeatGridLayer.h"
#include "ui/sequenceview/ChartLayer.h"
#include "ui/sequenceview/CurveLayer.h"
#include "ui/sequenceview/FailureLayer.h"
#include "ui/sequenceview/StepBoundaryLayer.h"
#include "ui/sequenceview/StepListModel.h"
#include "ui/sequenceview/StepNumberLayer.h"
#include "ui/sequenceview/TickLineLayer.h"
#include "ui/sequenceview/WaveformLayer.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Shows a trajectory as a stack of layers over one shared viewport, which turns ticks and
// positions into pixels. Changes to the run, the zoom or the shown channels end in redraw(), which
// lays out the layers again before a paint, while the hover line and the playhead repaint only
// narrow columns. A left press starts one of three drags: the playhead, a step's point or boundary
// (m_pointDrag), or a pan (m_dragStart). The chart does not change steps itself: it emits signals
// for the drags and splits, and expects refresh() once the trajectory has changed.
constexpr int ServoMax = 511; // the sliders' top: the position axis reaches it at least

} // namespace

SequenceChart::SequenceChart(Trajectory& trajectory, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_trajectory(trajectory)
    , m_texts(*this)
    , m_viewport(*viewport())
{
    // The view never scrolls: zooming and panning choose what it shows.
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_shown.fill(true);
    // Hovering needs move events with no button held.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    // Bottom first. The boundaries' lines lie under the curves, their
    // numbers over them.
    m_axes = addOwnLayer<AxesLayer>(m_viewport, m_texts);
    m_waveform = addOwnLayer<WaveformLayer>(m_viewport);
    m_beatGrid = addOwnLayer<BeatGridLayer>(m_viewport);
    m_boundaries = addOwnLayer<StepBoundaryLayer>(m_viewport, m_trajectory, m_texts);
    m_curves = addOwnLayer<CurveLayer>(m_viewport, m_trajectory, m_shown);
    addOwnLayer<StepNumberLayer>(m_viewport, *m_boundaries, m_texts);
    m_failures = addOwnLayer<FailureLayer>(m_viewport, m_trajectory, m_texts);
    m_stepPoints = addOwnLayer<StepPointLayer>(m_viewport, m_trajectory, m_shown);
    m_hoverLine = addOwnLayer<TickLineLayer>(m_viewport, QPen(QColor(110, 110, 110), 0, Qt::DotLine));
    m_playheadLine = addOwnLayer<TickLineLayer>(m_viewport, QPen(QColor(20, 20, 140), 2));
    refresh();
}

SequenceChart::~SequenceChart() = default;

// Returns a typed pointer that does not own the layer; it stays valid as m_layers grows, because
// only the owning pointers move. Nothing is laid out here: the constructor's refresh() does that.
template <typename Layer, typename... Arguments> Layer* SequenceChart::addOwnLayer(Arguments&&... arguments)
{
    auto layer = std::make_unique<Layer>(std::forward<Arguments>(arguments)...);
    Layer* kept = layer.get();
    m_layers.push_back(std::move(layer));
    return kept;
}

void SequenceChart::setMusic(const MusicTrack* track)
{
    m_waveform->setTrack(track);
    m_beatGrid->setTrack(track);
    redraw();
}

void SequenceChart::musicChanged()
{
    redraw();
}

void SequenceChart::setSecondsPerTick(double seconds)
{
    if (seconds == m_viewport.secondsPerTick())
        return;
    m_viewport.setSecondsPerTick(seconds);
    showTicks(m_viewport.from(), m_viewport.to());
}

void SequenceChart::addLayer(std::unique_ptr<ChartLayer> layer)
{
    // Laid out at once, as no redraw() follows. The layer goes last in the list and so is painted
    // over those already there.
    layer->layOut();
    m_layers.push_back(std::move(layer));
    viewport()->update();
}

QColor SequenceChart::channelColour(int channel)
{
    return CurveLayer::channelColour(channel);
}

std::optional<std::int64_t> SequenceChart::playhead() const
{
    return m_playheadLine->tick();
}

const QList<QPointF>& SequenceChart::curve(int channel) const
{
    return m_curves->curve(channel);
}

QStringList SequenceChart::failureTexts() const
{
    return m_failures->texts();
}

std::optional<SequenceChart::StepHit> SequenceChart::hitAt(const QPointF& position)
{
    return m_stepPoints->hitAt(position);
}

std::optional<QPointF> SequenceChart::pointOf(int step, int channel)
{
    return m_stepPoints->pointOf(step, channel);
}

std::optional<SequenceChart::StepHit> SequenceChart::highlightedPoint() const
{
    return m_stepPoints->highlight();
}

void SequenceChart::setPreferredChannel(int channel)
{
    m_stepPoints->setPreferredChannel(channel);
}

// To be called after the trajectory changes. The run's length and extremes come first, since
// fitting the positions and the ticks builds on them.
void SequenceChart::refresh()
{
    const std::int64_t ticks = m_trajectory.tickCount();
    m_viewport.setRunTicks(ticks);
    // An empty run has no ticks to ask about; fitPositions() then skips the extremes and keeps 0
    // to 511.
    m_extremes = ticks > 0 ? m_trajectory.extremes(1, ticks) : Trajectory::Extremes {};
    fitPositions();
    // Clearing the hover line also lets hoverAt() below build its text afresh; with the same tick
    // still marked it would return early and show the old pose.
    setHoverText({});
    // In a run cut to 100 ticks a playhead at 120 disappears, while one at 100 stays.
    if (m_playheadLine->tick() && *m_playheadLine->tick() > ticks)
        m_playheadLine->setTick(std::nullopt);
    // While a boundary is dragged the scale stays, so the boundary stays under the pointer.
    const bool boundaryDragged = m_pointDrag && m_pointDrag->hit.channel < 0;
    if (m_viewport.fitted() && !boundaryDragged)
        fitAll();
    else
        showTicks(m_viewport.from(), m_viewport.to());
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
        if (!m_shown[k] || m_viewport.runTicks() <= 0)
            continue;
        low = std::min<int>(low, m_extremes.lowest[k]);
        high = std::max<int>(high, m_extremes.highest[k]);
    }
    // Three percent of room at each end: 0 to 511 becomes about -15.3 to 526.3, and a highest
    // value of 600 gives -18 to 618.
    const double margin = (high - low) * 0.03;
    m_viewport.setPositionRange(low - margin, high + margin);
    // The position labels' width sets where the plot begins.
    m_axes->measureLabels();
}

void SequenceChart::fitAll()
{
    m_viewport.fitAll();
    redraw();
}

void SequenceChart::showTicks(double from, double to)
{
    m_viewport.showTicks(from, to);
    redraw();
}

// Lays out each layer for the present viewport, so the viewport must be set before this is called.
// A hover line left outside the run is removed along with its text.
void SequenceChart::redraw()
{
    for (const std::unique_ptr<ChartLayer>& layer : m_layers)
        layer->layOut();
    const std::optional<std::int64_t> hovered = m_hoverLine->tick();
    if (hovered && (*hovered < 1 || *hovered > m_viewport.runTicks()))
        setHoverText({});
    viewport()->update();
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
    // Five pixels wide, to take in the line's thickness: x = 100.4 repaints columns 98 to 102. The
    // extra pixel above and below matches the clip in paintEvent().
    viewport()->update(QRect(
        static_cast<int>(std::floor(x)) - 2, static_cast<int>(plot.top()) - 1, 5, static_cast<int>(plot.height()) + 2));
}

void SequenceChart::setPlayhead(std::int64_t tick)
{
    // Tick 0, the start of the run, is a valid place; a tick below it or past the end hides the
    // marker.
    std::optional<std::int64_t> shown;
    if (tick >= 0 && tick <= m_viewport.runTicks())
        shown = tick;
    const std::optional<std::int64_t> before = m_playheadLine->tick();
    if (shown == before)
        return;
    if (before)
        updateColumnAt(xOfTick(static_cast<double>(*before)));
    m_playheadLine->setTick(shown);
    if (shown)
        updateColumnAt(xOfTick(static_cast<double>(*shown)));
}

// An empty text also takes away the hover line, even when the text was empty before. The signal is
// sent only for a changed text.
void SequenceChart::setHoverText(const QString& text)
{
    if (text.isEmpty() && m_hoverLine->tick()) {
        updateColumnAt(xOfTick(static_cast<double>(*m_hoverLine->tick())));
        m_hoverLine->setTick(std::nullopt);
    }
    if (text == m_hoverText)
        return;
    m_hoverText = text;
    emit hoverTextChanged(m_hoverText);
}

void SequenceChart::hoverAt(const QPointF& position)
{
    const std::int64_t ticks = m_viewport.runTicks();
    if (ticks <= 0 || !plotArea().contains(position)) {
        setHoverText({});
        return;
    }
    // The plot's edges may round to ticks outside the run: 0.3 becomes 0 and is raised to 1, the
    // first tick that has a readout.
    const auto tick = std::clamp<std::int64_t>(std::llround(tickAtX(position.x())), 1, ticks);
    const std::optional<std::int64_t> before = m_hoverLine->tick();
    if (before == tick)
        return;
    if (before)
        updateColumnAt(xOfTick(static_cast<double>(*before)));
    m_hoverLine->setTick(tick);
    updateColumnAt(xOfTick(static_cast<double>(tick)));

    const ServoPositions pose = m_trajectory.poseAt(tick);
    QString text = tr("takt %1 · %2 s · krok %3 ·")
                       .arg(tick)
                       .arg(StepListModel::secondsText(tick, m_viewport.secondsPerTick()))
                       .arg(m_trajectory.move(m_trajectory.moveAt(tick)).step);
    for (std::size_t k = 0; k < pose.size(); ++k)
        text += QStringLiteral("  %1 %2")
                    .arg(RobotProfile::channelTitle(static_cast<int>(k), m_channelNames[k]))
                    .arg(pose[k]);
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
    if (event->type() == QEvent::LanguageChange)
        m_viewport.retranslate();
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange) {
        // Cleared before the labels are measured and the layers laid out, since both work with
        // these texts.
        m_texts.clear();
        m_axes->measureLabels();
        redraw();
    }
}

void SequenceChart::wheelEvent(QWheelEvent* event)
{
    const double notches = event->angleDelta().y() / 120.0;
    // A purely sideways wheel motion is left to the parent.
    if (notches == 0) {
        event->ignore();
        return;
    }
    // Wheel up gives a positive notch count and so the inverse factor of wheel down; a fine
    // wheel's part of a notch zooms by the matching part.
    const double factor = std::pow(ZoomPerNotch, -notches);
    const double from = m_viewport.from();
    const double to = m_viewport.to();
    // The tick under the pointer keeps its place: with factor 0.5, a view of 0 to 100 and the
    // anchor at 20, the new view is 10 to 60. Beside the plot the nearest end is the anchor.
    const double anchor = std::clamp(tickAtX(event->position().x()), from, to);
    showTicks(anchor - (anchor - from) * factor, anchor + (to - anchor) * factor);
    hoverAt(event->position());
    event->accept();
}

void SequenceChart::updateAround(std::optional<StepHit> hit)
{
    if (!hit)
        return;
    if (const std::optional<QPointF> at = pointOf(hit->step, hit->channel))
        viewport()->update(QRectF(*at - QPointF(8, 8), QSizeF(16, 16)).toAlignedRect());
}

// Repaints around the old point and the new one, so the old mark does not stay on the screen.
void SequenceChart::setHighlight(std::optional<StepHit> hit)
{
    if (hit && hit->channel < 0)
        hit.reset(); // a boundary has no point to mark
    const std::optional<StepHit> before = m_stepPoints->highlight();
    if (hit == before)
        return;
    updateAround(before);
    m_stepPoints->setHighlight(hit);
    updateAround(hit);
}

// Call only while m_pointDrag is set. What is needed later is copied out and the drag reset before
// the signals go out, so a refresh() made in answer to them no longer treats the boundary as
// dragged.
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
    const std::optional<std::int64_t> tick = m_playheadLine->tick();
    // Only the horizontal distance counts, so the marker can be taken at any height.
    return tick && std::abs(position.x() - xOfTick(static_cast<double>(*tick))) <= PlayheadGrip;
}

// What lies under the pointer is tried in a fixed order: the playhead, then a step's point or
// boundary, then the empty plot for a pan. Where they overlap, the playhead wins.
void SequenceChart::mousePressEvent(QMouseEvent* event)
{
    // Widened by the grip, so that points on the plot's very edge can be taken from just outside
    // it.
    const QRectF grip = plotArea().adjusted(-StepGrip, -StepGrip, StepGrip, StepGrip);
    if (event->button() != Qt::LeftButton || !grip.contains(event->position()) || m_pointDrag) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_pointer = event->position();
    if (m_viewport.runTicks() > 0 && onPlayhead(event->position())) {
        // The marker taken: dragging it scrubs instead of panning.
        m_draggingPlayhead = true;
        viewport()->setCursor(Qt::SizeHorCursor);
        emit playheadDragged(m_viewport.tickUnder(event->position()));
        event->accept();
        return;
    }
    if (const std::optional<StepHit> hit = hitAt(event->position())) {
        // Sent before the drag starts, and for step 0's boundary too, which can be pressed but not
        // dragged.
        emit stepPressed(hit->step, event->modifiers());
        // Step 0's boundary is the start of the run: its time moves nothing.
        if (hit->channel >= 0 || hit->step > 0) {
            // Whether the whole run was in view is remembered from the press, for endPointDrag()
            // to fit it again.
            m_pointDrag = PointDrag { *hit, event->position().y(), 0, m_viewport.fitted() };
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
    // The widened margin serves only the grips; a pan must begin inside the plot.
    if (!plotArea().contains(event->position())) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_dragStart = event->position();
    m_dragFrom = m_viewport.from();
    m_dragTo = m_viewport.to();
    viewport()->setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void SequenceChart::mouseMoveEvent(QMouseEvent* event)
{
    m_pointer = event->position();
    if (m_pointDrag && m_pointDrag->hit.channel < 0) {
        // A boundary reports the tick under the pointer, not clamped here, whereas a point reports
        // its offset from the press.
        emit boundaryDragged(std::llround(tickAtX(event->position().x())));
        hoverAt(event->position());
        event->accept();
        return;
    }
    if (m_pointDrag) {
        const QRectF plot = plotArea();
        // Position units per pixel: a range of 600 over 300 pixels is 2, so moving 10 pixels up
        // gives an offset of +20. It is measured from the press, so rounding does not add up over
        // many moves.
        const double perPixel = (m_viewport.highest() - m_viewport.lowest()) / std::max(1.0, plot.height());
        const auto offset = static_cast<int>(std::lround((m_pointDrag->pressY - event->position().y()) * perPixel));
        // Moves that round to the same offset send nothing, so a press with a tiny motion does not
        // count as a change.
        if (offset != m_pointDrag->offset) {
            m_pointDrag->offset = offset;
            emit pointDragged(offset);
        }
        hoverAt(event->position());
        event->accept();
        return;
    }
    // The mark stays as it was during a playhead drag or a pan.
    if (!m_draggingPlayhead && !m_dragStart)
        setHighlight(hitAt(event->position()));
    if (m_draggingPlayhead)
        emit playheadDragged(m_viewport.tickUnder(event->position()));
    else if (m_dragStart) {
        // Worked from the view at the press, not the present one: with 100 to 200 over 500 pixels,
        // 50 pixels to the right shift by -10 and show 90 to 190.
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
    if (event->button() != Qt::LeftButton || m_viewport.runTicks() <= 0 || !plotArea().contains(at) || m_pointDrag
        || hitAt(at)) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    // On a curve: within the grip of a shown channel's pose at that tick.
    const std::int64_t tick = m_viewport.tickUnder(at);
    const ServoPositions pose = m_trajectory.poseAt(tick);
    // The first shown channel within reach is enough, since the split is asked for by tick and not
    // by channel.
    for (std::size_t k = 0; k < pose.size(); ++k) {
        if (m_shown[k] && std::abs(m_viewport.yOfPosition(pose[k]) - at.y()) <= StepGrip) {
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
    // The pointer may leave the chart in the middle of a drag; the dragged point keeps its mark.
    if (!m_pointDrag)
        setHighlight(std::nullopt);
    setHoverText({});
    QAbstractScrollArea::leaveEvent(event);
}

void SequenceChart::keyPressEvent(QKeyEvent* event)
{
    // The keyboard is grabbed during a drag, so keys meant for other widgets arrive here too and
    // are swallowed; zooming by keys is off until it ends.
    if (m_pointDrag) {
        if (event->key() == Qt::Key_Escape)
            endPointDrag(true);
        event->accept(); // the drag has the keys
        return;
    }
    const double from = m_viewport.from();
    const double to = m_viewport.to();
    const double middle = (from + to) / 2;
    switch (event->key()) {
    case Qt::Key_Home:
        fitAll();
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // Plus divides both halves of the view by the factor that minus multiplies them by, so the
        // middle stays in place.
        showTicks(middle - (middle - from) / ZoomPerNotch, middle + (to - middle) / ZoomPerNotch);
        break;
    case Qt::Key_Minus:
        showTicks(middle - (middle - from) * ZoomPerNotch, middle + (to - middle) * ZoomPerNotch);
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
    const QRectF dirty = event->rect();
    const QRectF plot = plotArea();
    painter.fillRect(dirty, ChartLayer::BackgroundColour);
    for (const std::unique_ptr<ChartLayer>& layer : m_layers) {
        // Saved and restored around each layer, so that one layer's clip, pen or brush does not
        // carry over to the next.
        painter.save();
        // One pixel wider than the plot, so that lines on its edge are not cut. Other layers may
        // draw beside it.
        if (layer->withinPlot())
            painter.setClipRect(plot.adjusted(-1, -1, 1, 1));
        layer->paint(painter, dirty);
        painter.restore();
    }
}
