// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StepTable.h"
#include "playback/Trajectory.h"
#include "ui/sequenceview/ChartAxis.h"
#include "ui/sequenceview/ChartViewport.h"
#include "ui/sequenceview/ShapedTexts.h"
#include "ui/sequenceview/StepPointLayer.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class AxesLayer;
class BeatGridLayer;
class MusicTrack;
class WaveformLayer;
class ChartLayer;
class CurveLayer;
class FailureLayer;
class TickLineLayer;
class StepBoundaryLayer;

// The eight channels over the run of the sequence, tick by tick as the
// playback engine sends them, with the step boundaries (a line where the move
// into each step begins, labelled with its number), the failures of the run
// and a playhead. The wheel zooms around the pointer, dragging pans, Home
// shows the whole run; hovering tells the tick, its time, its step and the
// eight positions.
//
// A press within StepGrip pixels of a step's point (or, failing one, of a
// boundary with no other that near) picks that step; a point of a shown
// channel can then be dragged up and down, a boundary left and right, which
// the chart only reports: the values are the caller's to change. Escape ends
// a drag as cancelled. Where points overlap, the preferred channel's (the one
// chosen last in the legend) is taken.
//
// The chart handles the pointer and the keys; what it shows is drawn by its
// layers (ChartLayer), in one list in z order, over one viewport
// (ChartViewport) that maps ticks and positions to pixels. The axes, their
// labels and the grid are drawn here too: a chart library would be loaded
// with the program at every start, for a window that is seldom opened.
class SequenceChart : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit SequenceChart(Trajectory& trajectory, QWidget* parent = nullptr);
    ~SequenceChart() override;

    // The run changed: axes, curves and marks are drawn afresh. The whole run
    // stays in view if it was; a zoomed view keeps its place where it can.
    void refresh();
    void fitAll();

    void setChannelShown(int channel, bool shown);
    bool channelShown(int channel) const;

    // Where a running playback stands: the ticks since its set-up. Shown
    // while it lies within the run.
    void setPlayhead(std::int64_t tick);
    std::optional<std::int64_t> playhead() const;

    // The stretch of the run in view, in ticks.
    double shownFrom() const { return m_viewport.from(); }
    double shownTo() const { return m_viewport.to(); }
    // Ticks per pixel column of the plot.
    double ticksPerColumn() const { return m_viewport.ticksPerColumn(); }

    // A channel's curve: x the tick, y the position.
    const QList<QPointF>& curve(int channel) const;
    const ChartAxis* timeAxis() const { return &m_viewport.timeAxis(); }
    const ChartAxis* positionAxis() const { return &m_viewport.positionAxis(); }
    QString hoverText() const { return m_hoverText; }
    // The channels' names the hover readout gives (empty: the letter alone).
    void setChannelNames(const std::array<QString, ServoCount>& names) { m_channelNames = names; }
    // The texts the chart writes beside the failures of the run.
    QStringList failureTexts() const;
    // Where the curves are drawn, in viewport pixels.
    QRectF plotArea() const { return m_viewport.plotArea(); }
    // The viewport's x of a tick, and the tick under a viewport x.
    double xOfTick(double tick) const { return m_viewport.xOfTick(tick); }
    double tickAtX(double x) const { return m_viewport.tickAtX(x); }

    // A step on the chart under a place: its point on a channel's curve, or
    // its boundary (channel -1).
    using StepHit = StepPointLayer::StepHit;
    std::optional<StepHit> hitAt(const QPointF& position);
    // Where a step's point of a channel is drawn, if its step is in the run.
    std::optional<QPointF> pointOf(int step, int channel);
    // The point under the pointer, drawn marked.
    std::optional<StepHit> highlightedPoint() const;
    // Of points that overlap, this channel's wins (-1: none preferred).
    void setPreferredChannel(int channel);
    bool isDraggingPoint() const { return m_pointDrag && m_pointDrag->hit.channel >= 0; }
    bool isDraggingBoundary() const { return m_pointDrag && m_pointDrag->hit.channel < 0; }

    // The song's waveform and beat grid under the curves, drawn afresh
    // whenever the track changes; null: none.
    void setMusic(const MusicTrack* track);
    void musicChanged();
    const WaveformLayer* waveform() const { return m_waveform; }
    const BeatGridLayer* beatGrid() const { return m_beatGrid; }
    // A tick's length in seconds, for the time axis and the song's layers.
    void setSecondsPerTick(double seconds);

    // A layer drawn on top of the others, from now on.
    void addLayer(std::unique_ptr<ChartLayer> layer);

    static QColor channelColour(int channel);
    // How near a step's point or boundary a press takes it, in pixels.
    static constexpr double StepGrip = StepPointLayer::Grip;
    // Points nearer to one another than this overlap.
    static constexpr double OverlapPixels = StepPointLayer::OverlapPixels;
    static constexpr double ZoomPerNotch = 1.25;
    static constexpr double NarrowestTicks = ChartViewport::NarrowestTicks;

    // How near the playhead marker a press takes it, in pixels.
    static constexpr double PlayheadGrip = 5;

signals:
    void hoverTextChanged(const QString& text);
    // The playhead marker dragged to a tick of the run, and let go.
    void playheadDragged(std::int64_t tick);
    void playheadReleased();
    // A step's point or boundary pressed, with the keys held.
    void stepPressed(int step, Qt::KeyboardModifiers modifiers);
    // A point taken; moved by so many positions from where it was taken
    // (up is more); let go or, by Escape, cancelled.
    void pointDragStarted(int step, int channel);
    void pointDragged(int offset);
    void pointDragEnded(bool cancelled);
    // A step's boundary taken (never step 0's), dragged to the tick under
    // the pointer, and let go or cancelled. The view keeps its scale while
    // the run grows or shrinks under the drag.
    void boundaryDragStarted(int step);
    void boundaryDragged(std::int64_t tick);
    void boundaryDragEnded(bool cancelled);
    // A double click on a shown curve between two steps, at a tick of the run.
    void splitRequested(std::int64_t tick);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    template <typename Layer, typename... Arguments> Layer* addOwnLayer(Arguments&&... arguments);
    void showTicks(double from, double to);
    void fitPositions();
    void redraw();
    void hoverAt(const QPointF& position);
    void setHoverText(const QString& text);
    void updateColumnAt(double x);
    bool onPlayhead(const QPointF& position) const;
    void setHighlight(std::optional<StepHit> hit);
    void updateAround(std::optional<StepHit> hit);
    void endPointDrag(bool cancelled);

    Trajectory& m_trajectory;
    std::array<bool, ServoCount> m_shown {};
    ShapedTexts m_texts;
    ChartViewport m_viewport;
    Trajectory::Extremes m_extremes; // of the whole run

    // Bottom first; the chart owns them all and keeps a word with some.
    std::vector<std::unique_ptr<ChartLayer>> m_layers;
    AxesLayer* m_axes = nullptr;
    WaveformLayer* m_waveform = nullptr;
    BeatGridLayer* m_beatGrid = nullptr;
    StepBoundaryLayer* m_boundaries = nullptr;
    CurveLayer* m_curves = nullptr;
    FailureLayer* m_failures = nullptr;
    StepPointLayer* m_stepPoints = nullptr;
    TickLineLayer* m_hoverLine = nullptr; // dotted, grey
    TickLineLayer* m_playheadLine = nullptr; // dark, on top of everything
    QString m_hoverText;
    std::array<QString, ServoCount> m_channelNames;

    // A point or, for a channel of -1, a boundary dragged.
    struct PointDrag {
        StepHit hit;
        double pressY = 0;
        int offset = 0;
        bool fitted = false; // the whole run was in view when it began
    };
    std::optional<PointDrag> m_pointDrag;
    QPointF m_pointer; // where the pointer last was over the viewport

    std::optional<QPointF> m_dragStart;
    bool m_draggingPlayhead = false;
    double m_dragFrom = 0;
    double m_dragTo = 0;
};
