// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StepTable.h"
#include "playback/Trajectory.h"
#include "ui/sequenceview/ChartAxis.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QStaticText>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The eight channels over the run of the sequence, tick by tick as the
// playback engine sends them, with the step boundaries (a line where the move
// into each step begins, labelled with its number), the failures of the run
// and a playhead. The wheel zooms around the pointer, dragging pans, Home
// shows the whole run; hovering tells the tick, its time, its step and the
// eight positions.
//
// Each step stands where the move into it ends (step 0 at the start), its
// boundary there and a point on each channel's curve at its position. A
// press within StepGrip pixels of a point (or, failing one, of a boundary
// with no other that near) picks that step; a point of a shown channel can
// then be dragged up and down, a boundary left and right, which the chart
// only reports: the values are the caller's to change. Escape ends a drag
// as cancelled. Where points overlap, the preferred
// channel's (the one chosen last in the legend) is taken.
//
// A curve holds at most two points per pixel column: the lowest and the
// highest position of the ticks under it, so a run of millions of ticks
// draws as fast as a short one. Zoomed in to fewer ticks than twice the
// columns, every tick is a point of its own.
//
// The curves are drawn into a picture of the plot that is made again only
// when the curves change; a moving playhead repaints a strip of the view.
// The axes, their labels and the grid are drawn here too: a chart library
// would be loaded with the program at every start, for a window that is
// seldom opened.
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
    std::optional<std::int64_t> playhead() const { return m_playhead; }

    // The stretch of the run in view, in ticks.
    double shownFrom() const { return m_from; }
    double shownTo() const { return m_to; }
    // Ticks per pixel column of the plot.
    double ticksPerColumn() const;

    // A channel's curve: x the tick, y the position.
    const QList<QPointF>& curve(int channel) const { return m_points.at(static_cast<std::size_t>(channel)); }
    const ChartAxis* timeAxis() const { return &m_timeAxis; }
    const ChartAxis* positionAxis() const { return &m_positionAxis; }
    QString hoverText() const { return m_hoverText; }
    // The texts the chart writes beside the failures of the run.
    QStringList failureTexts() const;
    // Where the curves are drawn, in viewport pixels.
    QRectF plotArea() const;
    // The viewport's x of a tick, and the tick under a viewport x.
    double xOfTick(double tick) const;
    double tickAtX(double x) const;

    // A step on the chart under a place: its point on a channel's curve, or
    // its boundary (channel -1).
    struct StepHit {
        int step = -1;
        int channel = -1;
        bool operator==(const StepHit&) const = default;
    };
    std::optional<StepHit> hitAt(const QPointF& position);
    // Where a step's point of a channel is drawn, if its step is in the run.
    std::optional<QPointF> pointOf(int step, int channel);
    // The point under the pointer, drawn marked.
    std::optional<StepHit> highlightedPoint() const { return m_highlight; }
    // Of points that overlap, this channel's wins (-1: none preferred).
    void setPreferredChannel(int channel) { m_preferredChannel = channel; }
    bool isDraggingPoint() const { return m_pointDrag && m_pointDrag->hit.channel >= 0; }
    bool isDraggingBoundary() const { return m_pointDrag && m_pointDrag->hit.channel < 0; }

    static QColor channelColour(int channel);
    // How near a step's point or boundary a press takes it, in pixels.
    static constexpr double StepGrip = 6;
    // Points nearer to one another than this overlap.
    static constexpr double OverlapPixels = 2;
    static constexpr double ZoomPerNotch = 1.25;
    static constexpr double NarrowestTicks = 10; // half a second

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
    struct Boundary {
        double x;
        std::int32_t step;
        bool labelled;
    };
    struct Mark {
        double x;
        QString text;
    };

    void showTicks(double from, double to);
    void fitPositions();
    void measureLabels();
    void redraw();
    void drawAxes(QPainter& painter, const QRectF& plot, bool withText);
    void drawMarks(QPainter& painter, const QRectF& plot, const QRectF& rect);
    void drawCurves();
    void paintCurves();
    void placeMarks();
    const QStaticText& shaped(const QString& text);
    void hoverAt(const QPointF& position);
    void setHoverText(const QString& text);
    void updateColumnAt(double x);
    bool onPlayhead(const QPointF& position) const;
    std::int64_t tickUnder(const QPointF& position) const;
    double yOfPosition(double position) const;
    template <typename Visit> void forEachStepNear(double from, double to, Visit&& visit);
    void setHighlight(std::optional<StepHit> hit);
    void updateAround(std::optional<StepHit> hit);
    void endPointDrag(bool cancelled);

    Trajectory& m_trajectory;
    std::array<QList<QPointF>, ServoCount> m_points;
    bool m_pointsPerColumn = false; // the lowest and highest of each pixel column, not every tick
    std::array<bool, ServoCount> m_shown {};
    QImage m_curvePicture; // the shown curves over the plot, transparent elsewhere
    bool m_curvePictureStale = true;
    double m_lowest = 0; // the position axis
    double m_highest = 1;
    ChartAxis m_timeAxis;
    ChartAxis m_positionAxis;
    double m_lineHeight = 0; // of the labels and titles
    double m_positionLabelWidth = 0; // the widest
    double m_timeLabelWidth = 0; // a typical one

    std::int64_t m_ticks = 0; // of the whole run
    Trajectory::Extremes m_extremes; // of the whole run
    double m_from = 0;
    double m_to = 1;
    bool m_fitted = true;

    std::vector<Boundary> m_boundaries; // those in view, at most one per pixel
    // The step numbers and axis labels, laid out once in the chart's font:
    // a repaint after every edit would otherwise shape each of them again.
    QHash<QString, QStaticText> m_shapedTexts;
    std::vector<Mark> m_failures;
    std::optional<std::int64_t> m_playhead;
    std::optional<std::int64_t> m_hoverTick;
    QString m_hoverText;

    // A point or, for a channel of -1, a boundary dragged.
    struct PointDrag {
        StepHit hit;
        double pressY = 0;
        int offset = 0;
        bool fitted = false; // the whole run was in view when it began
    };
    std::optional<PointDrag> m_pointDrag;
    std::optional<StepHit> m_highlight;
    int m_preferredChannel = -1;
    QPointF m_pointer; // where the pointer last was over the viewport

    std::optional<QPointF> m_dragStart;
    bool m_draggingPlayhead = false;
    double m_dragFrom = 0;
    double m_dragTo = 0;
};
