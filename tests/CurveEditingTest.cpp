// SPDX-License-Identifier: GPL-3.0-or-later
// Editing on the curves of the sequence view with the mouse, as a user does
// it: choosing steps by their points and boundaries, dragging points, and
// Escape in the middle of a drag.
#include "FrameCheck.h"
#include "editor/Config.h"
#include "editor/EditHistory.h"
#include "editor/Rehearsal.h"
#include "editor/ServoGuard.h"
#include "link/CommandFrame.h"
#include "model/SequenceFile.h"
#include "support/PortEnvironment.h"
#include "support/ProgramFixture.h"
#include "support/RobotOnPort.h"
#include "support/SequenceFixtures.h"
#include "ui/mainwindow/Slider.h"
#include "ui/mainwindow/robot.h"
#include "ui/sequenceview/PosePanel.h"
#include "ui/sequenceview/SequenceChart.h"
#include "ui/sequenceview/SequenceView.h"
#include "ui/sequenceview/StepListModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

class CurveEditingTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        // Six steps 10 units (200 ticks) apart: A and C meet at step 2; step 4's
        // A lies beyond the sliders, as a file may bring it.
        const int a[] = { 100, 300, 200, 400, 600, 50 };
        const int c[] = { 20, 40, 200, 60, 80, 30 };
        StepTable table;
        for (int step = 0; step < 6; ++step) {
            TStep& record = table.Steps[static_cast<std::size_t>(step)];
            record.Servo[0] = static_cast<std::uint16_t>(a[step]);
            record.Servo[2] = static_cast<std::uint16_t>(c[step]);
            record.Time = 10;
        }
        table.LastStep = 5;
        loadTable(editor, table);
        view.resize(900, 700);
        openSequenceView();
        // Motions without a button go to the window under the pointer: the
        // main window is put out of the view's way.
        main.move(view.frameGeometry().right() + 40, 0);
    }

    SequenceChart& chart() const { return *view.chart; }
    QWidget* plot() const { return view.chart->viewport(); }
    QPoint point(int step, int channel) const
    {
        const std::optional<QPointF> at = chart().pointOf(step, channel);
        EXPECT_TRUE(at.has_value()) << "step " << step;
        return at ? at->toPoint() : QPoint();
    }
    // A place on a step's boundary away from its points.
    QPoint boundary(int step)
    {
        const QPointF top = *chart().pointOf(step, 0);
        for (int y = static_cast<int>(chart().plotArea().top()) + 8; y < chart().plotArea().bottom(); y += 4) {
            const QPoint at(static_cast<int>(std::lround(top.x())), y);
            const std::optional<SequenceChart::StepHit> hit = chart().hitAt(at);
            if (hit && hit->channel < 0 && hit->step == step)
                return at;
        }
        ADD_FAILURE() << "no free place on the boundary of step " << step;
        return {};
    }
    std::vector<int> selectedRows() const
    {
        std::vector<int> rows;
        for (const QModelIndex& index : view.stepList->selectionModel()->selectedRows())
            rows.push_back(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    std::vector<int> channel(int k) const
    {
        std::vector<int> values;
        for (int row = 0; row < editor.document().rowCount(); ++row)
            values.push_back(editor.step(row).Servo[k]);
        return values;
    }
    QByteArray saved() const { return SequenceFile::encode(editor.table(), editor.document().rowCount()); }
    // Motions without a button come through the window system's queue.
    void hover(QPoint at) const
    {
        QTest::mouseMove(plot(), at);
        QTest::qWait(0);
    }
    // A drag as the hand makes it: pressed, moved in a few motions, let go.
    void drag(QPoint from, QPoint by, Qt::KeyboardModifiers modifiers = {}, int motions = 4)
    {
        QTest::mousePress(plot(), Qt::LeftButton, modifiers, from);
        for (int k = 1; k <= motions; ++k)
            QTest::mouseMove(plot(), from + by * k / motions);
        QTest::mouseRelease(plot(), Qt::LeftButton, modifiers, from + by);
        QTest::qWait(0);
    }

    SequenceView& view = windows.sequenceView;
};

// A click takes the step whose point or boundary is nearest, within 6 px, and
// focuses its row (the main window follows); Ctrl and Shift extend as in
// the list. A hovered point is marked.
TEST_F(CurveEditingTest, AClickChoosesTheNearestStepAndModifiersExtend)
{
    const double middle = chart().plotArea().center().y();
    const struct {
        const char* name;
        QPoint at;
        Qt::KeyboardModifiers modifiers;
        std::vector<int> selected;
        int focus;
    } clicks[] = {
        { "a point", point(2, 0) + QPoint(3, -3), {}, { 2 }, 2 },
        { "Ctrl, another point", point(4, 2), Qt::ControlModifier, { 2, 4 }, 4 },
        { "Shift, from the last one chosen", point(5, 0), Qt::ShiftModifier, { 4, 5 }, 5 },
        { "a boundary, away from its points", QPoint(point(3, 0).x() - 5, static_cast<int>(middle) + 40), {}, { 3 },
            3 },
        { "Ctrl, the same step again", point(3, 0), Qt::ControlModifier, {}, 3 },
        { "step 0 at the start", point(0, 0), {}, { 0 }, 0 },
        // Between the steps, nothing is chosen: a press there pans.
        { "nowhere near a step", QPoint((point(1, 0).x() + point(2, 0).x()) / 2, static_cast<int>(middle)), {}, { 0 },
            0 },
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.name);
        QTest::mouseClick(plot(), Qt::LeftButton, click.modifiers, click.at);
        QTest::qWait(0);
        EXPECT_EQ(selectedRows(), click.selected);
        EXPECT_EQ(view.stepList->currentIndex().row(), click.focus);
        EXPECT_EQ(editor.CurrentStep(), click.focus);
        EXPECT_EQ(main.ScrollBar1->Position(), click.focus);
    }
    EXPECT_FALSE(core.history.stack().canUndo()) << "choosing a step is no undo step";

    hover(point(1, 0) + QPoint(2, 2));
    EXPECT_EQ(chart().highlightedPoint(), (SequenceChart::StepHit { 1, 0 }));
    hover(point(1, 0) + QPoint(0, 30));
    EXPECT_FALSE(chart().highlightedPoint().has_value());
}

// The value follows the pointer at every motion, with the list and the
// readout; let go, it is one undo step, undone and done again to the byte.
TEST_F(CurveEditingTest, DraggingAPointSetsItsValueAsOneUndoStep)
{
    const QByteArray before = saved();
    const QPoint from = point(1, 0);
    QTest::mousePress(plot(), Qt::LeftButton, {}, from);
    int last = editor.step(1).Servo[0];
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        const QPoint at = from - QPoint(0, 12 * k);
        QTest::mouseMove(plot(), at);
        QTest::qWait(0);
        const int value = editor.step(1).Servo[0];
        EXPECT_GT(value, last);
        last = value;
        EXPECT_NEAR(chart().pointOf(1, 0)->y(), at.y(), 1.0) << "the point is under the pointer";
        EXPECT_EQ(
            view.steps->data(view.steps->index(1, StepListModel::FirstServoColumn)).toString(), QString::number(value));
        EXPECT_EQ(main.ScrollBar3->Position(), value);
        EXPECT_TRUE(view.hoverLabel->text().contains(QStringLiteral("A %1 ").arg(value)))
            << view.hoverLabel->text().toStdString();
    }
    QTest::mouseRelease(plot(), Qt::LeftButton, {}, from - QPoint(0, 60));
    QTest::qWait(0);
    EXPECT_EQ(core.history.stack().count(), 1);
    EXPECT_EQ(main.cofnij1->text(), "&Cofnij: przeciągnij");
    EXPECT_EQ(channel(2), (std::vector<int> { 20, 40, 200, 60, 80, 30 })) << "another channel moved";

    const QByteArray after = saved();
    core.history.undo();
    EXPECT_EQ(saved(), before);
    core.history.redo();
    EXPECT_EQ(saved(), after);

    // The next drag of the same point is a step of its own.
    drag(point(1, 0), QPoint(0, 20));
    EXPECT_EQ(core.history.stack().count(), 2);
}

// A drag that runs past the sliders' top, where the value stays at 511 for a
// few motions, and back down is still one undo step, undone to the byte.
TEST_F(CurveEditingTest, ADragPastTheTopAndBackIsOneUndoStep)
{
    const QByteArray before = saved();
    const QPoint from = point(1, 0);
    QTest::mousePress(plot(), Qt::LeftButton, {}, from);
    for (const int up : { 100, 160, 170, 180, 30 })
        QTest::mouseMove(plot(), from - QPoint(0, up));
    QTest::mouseRelease(plot(), Qt::LeftButton, {}, from - QPoint(0, 30));
    QTest::qWait(0);
    ASSERT_GT(editor.step(1).Servo[0], 300);
    ASSERT_LT(editor.step(1).Servo[0], 511);
    EXPECT_EQ(core.history.stack().count(), 1);
    core.history.undo();
    EXPECT_EQ(saved(), before);
}

// With several steps chosen, their values of the channel move by the same
// offset, each within 0..511; a value beyond goes no further out.
TEST_F(CurveEditingTest, DraggingOneOfTheChosenMovesThemAllByTheSameOffset)
{
    QTest::mouseClick(plot(), Qt::LeftButton, {}, point(1, 0));
    QTest::mouseClick(plot(), Qt::LeftButton, Qt::ControlModifier, point(3, 0));
    QTest::mouseClick(plot(), Qt::LeftButton, Qt::ControlModifier, point(4, 0));
    QTest::mouseClick(plot(), Qt::LeftButton, Qt::ControlModifier, point(5, 0));
    const QByteArray before = saved();
    drag(point(3, 0), QPoint(0, 25)); // down
    const std::vector<int> moved = channel(0);
    const int offset = moved[3] - 400;
    ASSERT_LT(offset, -20);
    EXPECT_EQ(
        moved, (std::vector<int> { 100, 300 + offset, 200, 400 + offset, 600 + offset, std::max(0, 50 + offset) }));
    EXPECT_EQ(selectedRows(), (std::vector<int> { 1, 3, 4, 5 }));
    EXPECT_EQ(core.history.stack().count(), 1);

    drag(point(3, 0), QPoint(0, -400)); // far up: 511 at most; step 4, still beyond it, stays
    EXPECT_EQ(channel(0)[3], 511);
    EXPECT_GT(channel(0)[1], moved[1] + 100);
    EXPECT_EQ(channel(0)[4], moved[4]);
    core.history.undo();
    core.history.undo();
    EXPECT_EQ(saved(), before);
}

// Each gesture on the curves and each key on the list's cells, from the
// steps chosen and the cell focused, is one undo step under its own name:
// it changes those cells alone, and undone and done again gives the saved
// file back byte for byte.
TEST_F(CurveEditingTest, EachGestureIsOneUndoStepUndoneAndRedoneToTheByte)
{
    using Cells = std::vector<std::pair<int, int>>; // (row, field)
    const auto press = [](int key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
        QTest::qWait(0);
    };
    const auto typed = [&](const char* digits) {
        press(Qt::Key_F2);
        auto* box = qobject_cast<QSpinBox*>(QApplication::focusWidget());
        ASSERT_NE(box, nullptr);
        box->selectAll();
        QTest::keyClicks(box, digits);
        press(Qt::Key_Return);
        // The view selects the command's rows once the editor has closed, a
        // turn of the event loop later.
        QTest::qWait(20);
    };
    const int a = StepListModel::FirstServoColumn;
    const int c = StepListModel::FirstServoColumn + 2;
    const int time = StepListModel::TimeColumn;
    const struct {
        const char* name;
        std::vector<int> chosen; // rows chosen beforehand
        int focus; // the focused row
        int column; // and its column
        std::function<void()> gesture;
        const char* undoText;
        Cells changed; // empty: rows come or go
        std::vector<int> values; // the changed cells' values afterwards, where exact
    } gestures[] = {
        { "a point dragged up", { 2 }, 2, a, [&] { drag(point(1, 0), QPoint(0, -30)); }, "przeciągnij", { { 1, 0 } },
            {} },
        { "a point of two chosen with Ctrl", { 1, 3 }, 3, a, [&] { drag(point(3, 0), QPoint(0, 30)); }, "przeciągnij",
            { { 1, 0 }, { 3, 0 } }, {} },
        { "a boundary dragged right", { 0 }, 0, a, [&] { drag(boundary(3), QPoint(40, 0)); }, "przeciągnij",
            { { 3, TimeField } }, {} },
        { "a move split by a double click", { 0 }, 0, a,
            [&] {
                QTest::mouseDClick(plot(), Qt::LeftButton, {}, (point(2, 0) + point(3, 0)) / 2);
                QTest::qWait(0);
            },
            "Podziel ruch", {}, {} },
        { "] on two rows", { 1, 2 }, 2, c, [&] { press(Qt::Key_BracketRight); }, "Zmień wartość",
            { { 1, 2 }, { 2, 2 } }, { 41, 201 } },
        { "Shift+] held", { 1, 2 }, 2, c,
            [&] {
                for (int k = 0; k < 3; ++k)
                    press(Qt::Key_BracketRight, Qt::ShiftModifier);
            },
            "Zmień wartość", { { 1, 2 }, { 2, 2 } }, { 70, 230 } },
        { "[ on a time", { 4 }, 4, time, [&] { press(Qt::Key_BracketLeft); }, "Zmień wartość", { { 4, TimeField } },
            { 9 } },
        { "a value typed for two rows", { 1, 5 }, 5, c, [&] { typed("77"); }, "Zmień wartość", { { 1, 2 }, { 5, 2 } },
            { 77, 77 } },
        { "a value typed on a row not chosen", { 1 }, 1, a,
            [&] {
                view.stepList->setCurrentIndex(view.steps->index(4, a));
                typed("5");
            },
            "Zmień wartość", { { 4, 0 } }, { 5 } },
    };
    for (const auto& g : gestures) {
        SCOPED_TRACE(g.name);
        view.activateWindow();
        view.stepList->setFocus();
        view.stepList->setCurrentIndex(view.steps->index(g.focus, g.column));
        QItemSelection chosen;
        for (const int row : g.chosen)
            chosen.select(view.steps->index(row, 0), view.steps->index(row, StepListModel::ColumnCount - 1));
        view.stepList->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
        const StepTable table = editor.table();
        const int rows = editor.document().rowCount();
        const QByteArray before = saved();
        const int steps = core.history.stack().index();

        g.gesture();
        EXPECT_EQ(core.history.stack().index(), steps + 1);
        EXPECT_EQ(core.history.stack().undoText(), QString::fromUtf8(g.undoText));
        if (g.changed.empty()) {
            EXPECT_NE(editor.document().rowCount(), rows);
        } else {
            Cells changed;
            for (int row = 0; row < rows; ++row)
                for (int field = 0; field <= TimeField; ++field) {
                    const TStep& was = table.Steps[static_cast<std::size_t>(row)];
                    const TStep& is = editor.step(row);
                    if (field == TimeField ? was.Time != is.Time : was.Servo[field] != is.Servo[field])
                        changed.emplace_back(row, field);
                }
            EXPECT_EQ(changed, g.changed);
            for (std::size_t k = 0; k < g.values.size() && k < g.changed.size(); ++k) {
                const auto [row, field] = g.changed[k];
                EXPECT_EQ(field == TimeField ? editor.step(row).Time : editor.step(row).Servo[field], g.values[k]);
            }
        }
        const QByteArray after = saved();
        core.history.undo();
        EXPECT_EQ(saved(), before);
        core.history.redo();
        EXPECT_EQ(saved(), after);
        core.history.undo(); // the next one starts from the same steps
        ASSERT_EQ(saved(), before);
    }
}

// Escape in the middle of a drag puts everything back and leaves no step.
// Escape in the middle of a drag puts everything back and leaves no step:
// a point, one beyond the sliders, a boundary.
TEST_F(CurveEditingTest, EscapeInTheMiddleOfADragChangesNothing)
{
    core.history.nudgeStepValues({ 0 }, 2, 1, 0); // something to undo beforehand
    const QByteArray before = saved();
    const QString undoText = main.cofnij1->text();
    const struct {
        const char* name;
        QPoint from;
        QPoint by;
    } drags[] = {
        { "a point", point(3, 0), QPoint(0, -30) },
        { "a point beyond the sliders", point(4, 0), QPoint(0, 60) },
        { "a boundary", boundary(3), QPoint(40, 0) },
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(d.name);
        QTest::mousePress(plot(), Qt::LeftButton, {}, d.from);
        QTest::mouseMove(plot(), d.from + d.by);
        QTest::mouseMove(plot(), d.from + d.by / 2);
        QTest::qWait(0);
        ASSERT_NE(saved(), before);
        QTest::keyClick(view.windowHandle(), Qt::Key_Escape);
        QTest::mouseRelease(plot(), Qt::LeftButton, {}, d.from);
        QTest::qWait(0);
        EXPECT_EQ(saved(), before);
        EXPECT_EQ(core.history.stack().count(), 1);
        EXPECT_EQ(main.cofnij1->text(), undoText);
        EXPECT_FALSE(core.history.stack().canRedo());
        EXPECT_FALSE(chart().isDraggingPoint());
        EXPECT_FALSE(chart().isDraggingBoundary());
    }
}

// A boundary dragged sets its step's time in whole units of what playback
// does with it, 1..255, the later steps shifting; one undo step.
TEST_F(CurveEditingTest, DraggingABoundarySetsTheTimeInWholeUnits)
{
    const struct {
        const char* name;
        int step;
        int ticks; // how far right
        int time; // afterwards
    } drags[] = {
        { "a later step, 10 ticks a unit", 3, 52, 15 },
        { "shorter, to a jump at least", 3, -1000, 1 },
        { "step 1, 20 ticks a unit", 1, 61, 13 },
        // After a jump a move lasts 20 ticks whatever its time.
        { "after a jump: nothing follows", 4, 100, 10 },
    };
    int steps = 0;
    for (const auto& d : drags) {
        SCOPED_TRACE(d.name);
        const QByteArray before = saved();
        const std::int64_t nextStart = view.trajectory()->moveInto(d.step + 1)->start;
        const std::int32_t timeBefore = editor.step(d.step).Time;
        const QPoint from = boundary(d.step);
        const double perTick = chart().xOfTick(1000) - chart().xOfTick(999);
        drag(from, QPoint(static_cast<int>(std::lround(d.ticks * perTick)), 0));
        EXPECT_EQ(editor.step(d.step).Time, d.time);
        EXPECT_EQ(
            view.steps->data(view.steps->index(d.step, StepListModel::TimeColumn)).toString(), QString::number(d.time));
        if (d.time == timeBefore) {
            EXPECT_EQ(saved(), before);
            continue;
        }
        ++steps;
        const std::int64_t shift = view.trajectory()->moveInto(d.step + 1)->start - nextStart;
        const int perUnit = d.step == 1 ? 20 : 10;
        EXPECT_EQ(shift, std::int64_t { d.time - timeBefore } * perUnit) << "the later steps shift";
        EXPECT_EQ(core.history.stack().count(), steps);
        EXPECT_EQ(main.cofnij1->text(), "&Cofnij: przeciągnij");
        const QByteArray after = saved();
        core.history.undo();
        EXPECT_EQ(saved(), before);
        core.history.redo();
        EXPECT_EQ(saved(), after);
    }
}

// Only shown channels are dragged; where points overlap, the channel chosen
// last in the legend wins.
TEST_F(CurveEditingTest, OverlappingPointsGoToTheChannelChosenLastInTheLegend)
{
    ASSERT_EQ(point(2, 0), point(2, 2));
    view.legend[2]->click(); // C hidden
    drag(point(2, 0), QPoint(0, -20));
    EXPECT_GT(channel(0)[2], 200);
    EXPECT_EQ(channel(2)[2], 200);
    core.history.undo();

    view.legend[2]->click(); // C shown again, and chosen
    drag(point(2, 2), QPoint(0, -20));
    EXPECT_EQ(channel(0)[2], 200);
    EXPECT_GT(channel(2)[2], 200);
    core.history.undo();

    view.legend[0]->click();
    view.legend[0]->click(); // A chosen after it
    drag(point(2, 2), QPoint(0, -20));
    EXPECT_GT(channel(0)[2], 200);
    EXPECT_EQ(channel(2)[2], 200);

    view.legend[0]->click(); // A hidden: its points are no longer there to take
    const QByteArray before = saved();
    drag(point(4, 0), QPoint(0, -20));
    EXPECT_EQ(saved(), before);
}

// A double click on a curve between two steps splits that move at the tick
// under the pointer: the new step holds the run's pose there, the two moves
// keep the run's length where whole units allow, and the readout says how
// much it changed. One undo step, undone and done again to the byte.
TEST_F(CurveEditingTest, ADoubleClickOnACurveSplitsTheMove)
{
    const struct {
        const char* name;
        int step; // whose move is split
        int time; // its time first
        int at; // ticks into the move
        int firstTime, secondTime;
        std::int64_t lengthChange;
        const char* told;
    } splits[] = {
        { "a later move, 10 ticks a unit", 3, 10, 41, 4, 6, 0, "długość sekwencji bez zmian" },
        { "step 1, 20 ticks a unit", 1, 10, 88, 4, 12, 0, "długość sekwencji bez zmian" },
        // Both halves stay moves: two units each at least.
        { "a short move", 2, 3, 15, 2, 2, 10, "sekwencja dłuższa o 0,50 s" },
    };
    for (const auto& split : splits) {
        SCOPED_TRACE(split.name);
        core.history.setStepValues({ split.step }, TimeField, split.time, split.step);
        QTest::qWait(0);
        const QByteArray before = saved();
        const int stepsBefore = core.history.stack().count();
        const std::int64_t length = view.trajectory()->tickCount();
        const std::int64_t tick = view.trajectory()->moveInto(split.step)->start + split.at;
        const ServoPositions pose = view.trajectory()->poseAt(tick);
        const QPoint at(static_cast<int>(std::lround(chart().xOfTick(static_cast<double>(tick)))),
            static_cast<int>(std::lround(chart().plotArea().top() + chart().plotArea().height()
                - (pose[2] - chart().positionAxis()->min()) * chart().plotArea().height()
                    / (chart().positionAxis()->max() - chart().positionAxis()->min()))));
        const int rows = editor.document().rowCount();
        QTest::mouseDClick(plot(), Qt::LeftButton, {}, at);
        QTest::qWait(0);
        ASSERT_EQ(editor.document().rowCount(), rows + 1);
        for (int k = 0; k < ServoCount; ++k)
            EXPECT_EQ(editor.step(split.step).Servo[k], pose[static_cast<std::size_t>(k)]) << k;
        EXPECT_EQ(editor.step(split.step).Time, split.firstTime);
        EXPECT_EQ(editor.step(split.step + 1).Time, split.secondTime);
        EXPECT_EQ(view.trajectory()->tickCount() - length, split.lengthChange);
        EXPECT_TRUE(view.hoverLabel->text().endsWith(QString::fromUtf8(split.told)))
            << view.hoverLabel->text().toStdString();
        EXPECT_EQ(editor.CurrentStep(), split.step);
        EXPECT_EQ(core.history.stack().count(), stepsBefore + 1);
        EXPECT_EQ(main.cofnij1->text(), "&Cofnij: Podziel ruch");
        const QByteArray after = saved();
        core.history.undo();
        EXPECT_EQ(saved(), before);
        core.history.redo();
        EXPECT_EQ(saved(), after);
        core.history.undo();
    }

    // Away from every curve a double click splits nothing.
    const QByteArray before = saved();
    const std::int64_t tick = view.trajectory()->moveInto(3)->start + 50;
    QTest::mouseDClick(plot(), Qt::LeftButton, {},
        QPoint(static_cast<int>(chart().xOfTick(static_cast<double>(tick))),
            static_cast<int>(chart().plotArea().top()) + 3));
    QTest::qWait(0);
    EXPECT_EQ(saved(), before);
}

// Where the boundaries lie closer together than the grip, a press between
// them pans as it always has; nothing is edited.
TEST_F(CurveEditingTest, BetweenCrowdedBoundariesAPressPans)
{
    StepTable table;
    for (int step = 0; step < 400; ++step)
        table.Steps[static_cast<std::size_t>(step)].Time = 255;
    table.Steps[1].Servo[0] = 500;
    table.LastStep = 399;
    loadTable(editor, table);
    QTest::qWait(0);
    const QPointF middle = chart().plotArea().center();
    QWheelEvent wheel(
        middle, plot()->mapToGlobal(middle), {}, { 0, 120 }, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(plot(), &wheel);
    ASSERT_LT(chart().xOfTick(10 * 255 * 2) - chart().xOfTick(10 * 255), SequenceChart::StepGrip);
    const double from = chart().shownFrom();
    const QByteArray before = saved();
    drag(middle.toPoint(), QPoint(-100, 0));
    EXPECT_GT(chart().shownFrom(), from);
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(core.history.stack().count(), 0);
}

// "Zmiana" and "Na takt": the largest change of any channel in the move and
// from one tick to the next as the robot gets it; a move that changes more
// in a tick than the servo guard allows is marked, and an edit is followed.
TEST_F(CurveEditingTest, TheListTellsWhatEachMoveChangesAndMarksWhatTheGuardRamps)
{
    const auto column = [&](int c, int role = Qt::DisplayRole) {
        QStringList texts;
        for (int row = 0; row < view.steps->rowCount(); ++row)
            texts << view.steps->data(view.steps->index(row, c), role).toString();
        return texts;
    };
    const auto marked = [&] {
        std::vector<int> rows;
        for (int row = 0; row < view.steps->rowCount(); ++row)
            if (view.steps->data(view.steps->index(row, StepListModel::PerTickColumn), Qt::BackgroundRole)
                    .value<QColor>()
                == StepListModel::GuardColour)
                rows.push_back(row);
        return rows;
    };
    EXPECT_EQ(view.steps->headerData(StepListModel::ChangeColumn, Qt::Horizontal).toString(), "Zmiana");
    EXPECT_EQ(view.steps->headerData(StepListModel::PerTickColumn, Qt::Horizontal).toString(), "Na takt");
    // A 100 -> 300 over 200 ticks, C 40 -> 200 over 100, A 200 -> 400, 400 -> 600, 600 -> 50.
    EXPECT_EQ(column(StepListModel::ChangeColumn), (QStringList { "", "200", "160", "200", "200", "550" }));
    EXPECT_EQ(column(StepListModel::PerTickColumn), (QStringList { "", "1", "2", "2", "2", "6" }));
    EXPECT_EQ(marked(), std::vector<int> {});

    ServoLimits limits = core.rehearsal.limits();
    limits.maxChange = 5;
    QSignalSpy redrawn(view.steps, &QAbstractItemModel::dataChanged);
    core.rehearsal.setLimits(limits);
    EXPECT_EQ(redrawn.size(), 1) << "the marks are not drawn again";
    EXPECT_EQ(marked(), std::vector<int> { 5 });
    EXPECT_TRUE(view.steps->data(view.steps->index(5, StepListModel::PerTickColumn), Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("Ponad 5 na takt")));

    // Step 5 a jump: the whole change in one tick.
    core.history.setStepValues({ 5 }, TimeField, 1, 5);
    QTest::qWait(0);
    EXPECT_EQ(column(StepListModel::PerTickColumn).back(), "550");
    EXPECT_EQ(marked(), std::vector<int> { 5 });
    limits.maxChange = 32;
    core.rehearsal.setLimits(limits);
    EXPECT_EQ(marked(), std::vector<int> { 5 });
    core.history.undo();
    QTest::qWait(0);
    EXPECT_EQ(column(StepListModel::PerTickColumn).back(), "6");
    EXPECT_EQ(marked(), std::vector<int> {});
}

} // namespace

namespace {

// "Robot podąża": while a point or a slider of the pose panel is dragged,
// the frame the robot is answered with carries the dragged step's pose
// through the servo guard (here a ramp of 2 a tick, ticked by hand); off,
// the frame stays as the drag found it, though the step and the main
// window's sliders change. The choice is kept in the settings.
TEST_F(CurveEditingTest, TheRobotFollowsADraggedStepThroughTheGuardUnlessToldNot)
{
    ServoLimits limits;
    limits.maxChange = 2;
    core.rehearsal.setLimits(limits);
    const auto frameA = [this] { return FramePositions(core.frame.OutFrame).value_or(ServoPositions {})[0]; };
    const auto tickUntilStill = [this] {
        for (int k = 0; k < 1000 && core.rehearsal.timer().Enabled(); ++k)
            core.rehearsal.timer().OnTimer();
    };
    ASSERT_TRUE(view.robotFollows->isChecked()) << "on by default";

    const QPoint from = point(1, 0);
    QTest::mousePress(plot(), Qt::LeftButton, {}, from);
    QTest::mouseMove(plot(), from - QPoint(0, 30));
    QTest::qWait(0);
    const int dragged = editor.step(1).Servo[0];
    ASSERT_GT(dragged, 304);
    EXPECT_EQ(core.composer.heldBy(), FrameSource::Rehearsal);
    EXPECT_LE(frameA(), 302) << "ramped by the guard, not sent at once";
    tickUntilStill();
    EXPECT_EQ(frameA(), dragged);
    QTest::mouseRelease(plot(), Qt::LeftButton, {}, from - QPoint(0, 30));
    QTest::qWait(0);
    EXPECT_NE(core.composer.heldBy(), FrameSource::Rehearsal);

    // The pose panel's slider, the same way.
    view.posePanel->sliders[2]->setSliderDown(true);
    view.posePanel->sliders[2]->setSliderPosition(49);
    tickUntilStill();
    EXPECT_EQ(FramePositions(core.frame.OutFrame).value_or(ServoPositions {})[2], 49);
    view.posePanel->sliders[2]->setSliderDown(false);
    EXPECT_NE(core.composer.heldBy(), FrameSource::Rehearsal);

    view.robotFollows->trigger();
    EXPECT_FALSE(QSettings(QStringLiteral("Kinetar"), QStringLiteral("Kinetar"))
                     .value(Config::RobotFollows.name, true)
                     .toBool());
    const QByteArray before = core.frame.OutFrame;
    const int value = editor.step(1).Servo[0];
    QTest::mousePress(plot(), Qt::LeftButton, {}, point(1, 0));
    QTest::mouseMove(plot(), point(1, 0) + QPoint(0, 40));
    QTest::qWait(0);
    tickUntilStill();
    EXPECT_LT(editor.step(1).Servo[0], value);
    EXPECT_EQ(main.ScrollBar3->Position(), editor.step(1).Servo[0]);
    EXPECT_EQ(core.frame.OutFrame, before) << "nothing new reaches the robot";
    QTest::mouseRelease(plot(), Qt::LeftButton, {}, point(1, 0));
    QTest::qWait(0);
    EXPECT_NE(core.composer.heldBy(), FrameSource::Rehearsal);
    view.robotFollows->trigger();
}

} // namespace

namespace {

// The robot on COM1 before the program starts, found as a real one is.
struct RobotOnCom1 {
    RobotOnCom1() { ports.point(2, QStringLiteral("/nonexistent/kinetar-com2")); }
    PortEnvironment ports;
    DetectedDevice com1 { ports, 1, DetectedDevice::Greets };
};

class CurveEditingWithRobot : public RobotOnCom1, public CurveEditingTest {
protected:
    void SetUp() override
    {
        CurveEditingTest::SetUp();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !core.robot.detecting(); }, 5000));
        ASSERT_TRUE(com1.finish());
        ASSERT_TRUE(core.robot.CommPortDriver1.Connected());
    }
    // One request of the robot's and the frame it was answered with, the
    // program's event loop running meanwhile.
    ReplyCheck ask()
    {
        RobotSimulator& robot = *com1.robot;
        robot.send("R");
        QByteArray reply;
        QElapsedTimer clock;
        clock.start();
        while (reply.size() < 21 && clock.elapsed() < 5000) {
            QTest::qWait(1);
            reply += robot.readAvailable(std::chrono::milliseconds(0));
        }
        const ReplyCheck frame = CheckFrame(reply);
        EXPECT_TRUE(frame.wellFormed) << DescribeReply(frame).toStdString();
        return frame;
    }
};

// "Robot podąża" on the robot's own line: while a point is dragged, the robot
// is answered with the dragged step's pose, ramped there by the servo guard
// (2 a tick here) as a scrub is, the other channels as the step has them;
// off, its answers stay what they were through the drag.
TEST_F(CurveEditingWithRobot, TheRobotOnTheLineGetsTheDraggedPoseThroughTheGuardOnlyWhileFollowing)
{
    ServoLimits limits;
    limits.maxChange = 2;
    core.rehearsal.setLimits(limits);
    ASSERT_TRUE(view.robotFollows->isChecked());

    const QPoint from = point(1, 0);
    QTest::mousePress(plot(), Qt::LeftButton, {}, from);
    EXPECT_EQ(ask().positions[0], 300) << "the step pressed, as the main window shows it";
    QTest::mouseMove(plot(), from - QPoint(0, 30));
    const int dragged = editor.step(1).Servo[0];
    ASSERT_GT(dragged, 310);
    std::vector<int> seen;
    for (int k = 0; k < 2000 && (seen.empty() || seen.back() != dragged); ++k) {
        const ReplyCheck frame = ask();
        seen.push_back(frame.positions[0]);
        EXPECT_EQ(frame.positions[2], 40) << "channel C as step 1 has it";
    }
    ASSERT_EQ(seen.back(), dragged);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](int a) { return a > 300 && a < dragged; }))
        << "ramped, not sent at once";
    for (const int a : seen)
        EXPECT_TRUE(a == dragged || (a - 300) % limits.maxChange == 0) << a << " is no step of the ramp";
    QTest::mouseRelease(plot(), Qt::LeftButton, {}, from - QPoint(0, 30));
    QTest::qWait(0);

    view.robotFollows->trigger();
    const QByteArray before = ask().bytes;
    QTest::mousePress(plot(), Qt::LeftButton, {}, point(1, 0));
    for (int k = 1; k <= 4; ++k) {
        QTest::mouseMove(plot(), from - QPoint(0, 30) + QPoint(0, 10 * k));
        EXPECT_EQ(ask().bytes, before) << "motion " << k;
    }
    EXPECT_LT(editor.step(1).Servo[0], dragged - 20);
    EXPECT_EQ(main.ScrollBar3->Position(), editor.step(1).Servo[0]) << "the main window follows the step";
    QTest::mouseRelease(plot(), Qt::LeftButton, {}, point(1, 0));
    QTest::qWait(0);
    view.robotFollows->trigger();
}

} // namespace
