// SPDX-License-Identifier: GPL-3.0-or-later
// The sequence view's pose panel: the focused step's values as sliders and
// spin boxes, each edit of the step through the history, one undo step a
// drag; "Wstaw krok" from the panel copies the focused pose.
#include "ui/sequenceview/PosePanel.h"
#include "editor/EditHistory.h"
#include "model/SequenceFile.h"
#include "support/ProgramFixture.h"
#include "support/SequenceFixtures.h"
#include "ui/mainwindow/Slider.h"
#include "ui/mainwindow/robot.h"
#include "ui/sequenceview/SequenceView.h"
#include "ui/sequenceview/StepListModel.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <utility>
#include <vector>

namespace {

class PosePanelTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        loadTable(editor, fourSteps);
        view.resize(900, 700);
        openSequenceView();
    }

public:
    PosePanel& panel() const { return *view.posePanel; }
    QSlider* slider(int field) const { return panel().sliders[static_cast<std::size_t>(field)]; }
    QSpinBox* spin(int field) const { return panel().spinBoxes[static_cast<std::size_t>(field)]; }
    QByteArray saved() const { return SequenceFile::encode(editor.table(), editor.document().rowCount()); }
    void focusRow(int row)
    {
        view.stepList->selectionModel()->setCurrentIndex(view.steps->index(row, StepListModel::StepColumn),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QTest::qWait(0);
    }
    // A slider dragged by the hand: pressed, moved through the values, let go.
    void dragSlider(int field, const std::vector<int>& through)
    {
        slider(field)->setSliderDown(true);
        for (const int value : through)
            slider(field)->setSliderPosition(value);
        slider(field)->setSliderDown(false);
        QTest::qWait(0);
    }
    void typeInto(int field, int value)
    {
        spin(field)->setFocus();
        spin(field)->selectAll();
        QTest::keyClicks(spin(field), QString::number(value));
        QTest::keyClick(spin(field), Qt::Key_Return);
        QTest::qWait(0);
    }
    void keys(int field, Qt::Key key, int times)
    {
        slider(field)->setFocus();
        for (int k = 0; k < times; ++k)
            QTest::keyClick(slider(field), key);
        QTest::qWait(0);
    }
    std::vector<int> poseOf(int row) const
    {
        const TStep& step = editor.step(row);
        return { std::begin(step.Servo), std::end(step.Servo) };
    }
    std::vector<int> shown() const
    {
        std::vector<int> values;
        for (int field = 0; field <= TimeField; ++field) {
            EXPECT_EQ(slider(field)->value(), spin(field)->value()) << "field " << field;
            values.push_back(spin(field)->value());
        }
        return values;
    }

protected:
    // Step 3's B lies beyond the sliders, as a file may bring it.
    const StepTable fourSteps = sequenceOf({
        { { 100, 0, 0, 0, 0, 0, 0, 0 }, 0 },
        { { 200, 10, 20, 30, 40, 50, 60, 70 }, 10 },
        { { 300, 11, 21, 31, 41, 51, 61, 71 }, 20 },
        { { 400, 600, 22, 32, 42, 52, 62, 72 }, 30 },
    });
    SequenceView& view = windows.sequenceView;
};

// The panel shows the focused step as the main window's sliders do, a value
// beyond the sliders at their end, and showing it is no edit.
TEST_F(PosePanelTest, ShowsTheFocusedStepAndFollowsTheRow)
{
    focusRow(2);
    EXPECT_EQ(shown(), (std::vector<int> { 300, 11, 21, 31, 41, 51, 61, 71, 20 }));
    focusRow(3);
    EXPECT_EQ(shown(), (std::vector<int> { 400, 511, 22, 32, 42, 52, 62, 72, 30 }));
    EXPECT_EQ(editor.step(3).Servo[1], 600);
    // The main window's step slider moves the focus, and the panel goes along.
    editor.ScrollBar1.setPosition(1);
    QTest::qWait(0);
    EXPECT_EQ(shown(), (std::vector<int> { 200, 10, 20, 30, 40, 50, 60, 70, 10 }));
    EXPECT_EQ(core.history.stack().count(), 0);
}

// Each gesture on the panel edits the focused step's field alone, one undo
// step a drag ("przeciągnij"), the main window's sliders following; undone
// and redone, the saved file is as it was byte for byte.
TEST_F(PosePanelTest, EditsTheFocusedStepOneUndoStepADrag)
{
    using Set = std::pair<int, int>; // a field of the focused step and its value after the gesture
    const struct {
        const char* name;
        int row;
        std::function<void(PosePanelTest&)> gesture;
        std::vector<Set> changed;
        int undoSteps;
    } cases[] = {
        { "a slider dragged", 1,
            [](PosePanelTest& t) {
                t.dragSlider(0, { 150, 170, 180 });
            },
            { { 0, 180 } }, 1 },
        { "two drags of one slider", 1,
            [](PosePanelTest& t) {
                t.dragSlider(0, { 150 });
                t.dragSlider(0, { 160 });
            },
            { { 0, 160 } }, 2 },
        { "a key held on the time's slider", 2, [](PosePanelTest& t) { t.keys(TimeField, Qt::Key_Right, 3); },
            { { TimeField, 23 } }, 1 },
        { "Page Down on a slider, ten a press, down to 0", 2, [](PosePanelTest& t) { t.keys(2, Qt::Key_PageDown, 3); },
            { { 2, 0 } }, 1 },
        { "a number typed, exact to one", 1, [](PosePanelTest& t) { t.typeInto(7, 509); }, { { 7, 509 } }, 1 },
        { "a time typed beyond its range: the digit too many refused", 1,
            [](PosePanelTest& t) { t.typeInto(TimeField, 999); }, { { TimeField, 99 } }, 1 },
        { "one control, then another", 2,
            [](PosePanelTest& t) {
                t.keys(3, Qt::Key_Left, 2);
                t.keys(4, Qt::Key_Left, 1);
            },
            { { 3, 29 }, { 4, 40 } }, 2 },
        { "a value beyond the sliders dragged in", 3, [](PosePanelTest& t) { t.dragSlider(1, { 500 }); },
            { { 1, 500 } }, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loadTable(editor, fourSteps);
        focusRow(c.row);
        const QByteArray before = saved();
        StepTable expected = editor.table();
        const int history = core.history.stack().count();
        c.gesture(*this);
        EXPECT_EQ(core.history.stack().count() - history, c.undoSteps);
        EXPECT_EQ(main.cofnij1->text(), "&Cofnij: przeciągnij");
        EXPECT_EQ(view.stepList->currentIndex().row(), c.row);
        EXPECT_EQ(editor.CurrentStep(), c.row);
        // Those fields of that step changed, nothing else.
        TStep& step = expected.Steps[static_cast<std::size_t>(c.row)];
        for (const auto& [field, value] : c.changed) {
            if (field == TimeField)
                step.Time = value;
            else
                step.Servo[static_cast<std::size_t>(field)] = static_cast<std::uint16_t>(value);
            EXPECT_EQ(shown()[static_cast<std::size_t>(field)], value);
            if (field == 0) {
                EXPECT_EQ(main.ScrollBar3->Position(), value) << "the main window follows";
            }
        }
        EXPECT_EQ(saved(), SequenceFile::encode(expected, editor.document().rowCount()));

        const QByteArray after = saved();
        for (int k = 0; k < c.undoSteps; ++k)
            core.history.undo();
        EXPECT_EQ(saved(), before);
        for (int k = 0; k < c.undoSteps; ++k)
            core.history.redo();
        EXPECT_EQ(saved(), after);
    }
}

// "Wstaw krok" with the panel's focus inserts a copy of the focused step
// before it, exact (step 3's B beyond the sliders included); with the
// list's, the sliders' pose as always (B at the sliders' end).
TEST_F(PosePanelTest, InsertStepFromThePanelCopiesTheFocusedPose)
{
    focusRow(3);
    const std::vector<int> focused = poseOf(3);
    spin(4)->setFocus();
    QTest::keyClick(spin(4), Qt::Key_Insert);
    QTest::qWait(0);
    ASSERT_EQ(editor.document().rowCount(), 5);
    EXPECT_EQ(poseOf(3), focused);
    EXPECT_EQ(editor.step(3).Time, 30);
    EXPECT_EQ(poseOf(4), focused);
    EXPECT_EQ(view.stepList->currentIndex().row(), 3);
    EXPECT_EQ(main.cofnij1->text(), "&Cofnij: Wstaw krok");
    core.history.undo();
    ASSERT_EQ(editor.document().rowCount(), 4);

    focusRow(3);
    view.stepList->setFocus();
    ASSERT_TRUE(view.stepList->hasFocus());
    QTest::keyClick(view.stepList, Qt::Key_Insert);
    QTest::qWait(0);
    ASSERT_EQ(editor.document().rowCount(), 5);
    EXPECT_EQ(editor.step(3).Servo[1], 511);
    EXPECT_EQ(poseOf(4), focused);
}

} // namespace
