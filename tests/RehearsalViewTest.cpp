// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/Config.h"
#include "editor/Rehearsal.h"
#include "editor/RobotProfile.h"
#include "playback/Trajectory.h"
#include "support/ProgramFixture.h"
#include "support/SequenceFixtures.h"
#include "ui/mainwindow/ServoGuardDialog.h"
#include "ui/mainwindow/robot.h"
#include "ui/playback/Unit4.h"
#include "ui/sequenceview/RehearsalControls.h"
#include "ui/sequenceview/SequenceChart.h"
#include "ui/sequenceview/SequenceView.h"
#include "ui/sequenceview/StepListModel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The rehearsal through the sequence view's keys and transport, and the
// windows that must wait while it runs.
class RehearsalViewTest : public ProgramFixture {
protected:
    // The table is loaded before a test opens the view, so each test finds the same steps.
    // References and sent are members of this class, while editor and core come from the fixture
    // and already exist when this body runs.
    RehearsalViewTest()
    {
        loadTable(editor, tableOf({ { 100, 2 }, { 300, 1 }, { 200, 3 } }));
        // The slot runs inside the emitting call, so a test can read sent straight after a tick
        // without turning the event loop.
        QObject::connect(
            &core.rehearsal, &Rehearsal::poseSent, [this](const ServoPositions& pose) { sent.push_back(pose); });
    }

    void focusRow(int row)
    {
        view.stepList->setCurrentIndex(view.steps->index(row, StepListModel::StepColumn));
        view.stepList->setFocus();
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(view.stepList, static_cast<Qt::Key>(key), modifiers);
    }

    SequenceView& view = windows.sequenceView;
    Rehearsal& rehearsal = core.rehearsal;
    std::vector<ServoPositions> sent;
};

TEST_F(RehearsalViewTest, F5PlaysFromTheFocusedStepAndEscapeStops)
{
    openSequenceView();
    focusRow(1);
    core.frame.OutFrame.clear();
    key(Qt::Key_F5);
    ASSERT_TRUE(rehearsal.isRunning());
    EXPECT_FALSE(main.Button4->isEnabled()); // "START" waits

    rehearsal.timer().OnTimer();
    ASSERT_EQ(sent.size(), 1u);
    Trajectory fresh(editor.table());
    const std::int64_t first = fresh.moveInto(2)->start + 1;
    EXPECT_EQ(sent[0], fresh.poseAt(first));
    EXPECT_EQ(view.chart->playhead(), first);
    const auto background = [this](int row) {
        return view.steps->data(view.steps->index(row, StepListModel::StepColumn), Qt::BackgroundRole);
    };
    EXPECT_EQ(background(2), StepListModel::PlayedRowColour); // the step being played

    key(Qt::Key_Escape);
    EXPECT_FALSE(rehearsal.isRunning());
    EXPECT_TRUE(main.Button4->isEnabled());
    EXPECT_NE(background(2), StepListModel::PlayedRowColour);

    key(Qt::Key_F5);
    EXPECT_TRUE(rehearsal.isRunning());
    key(Qt::Key_F5); // again: stops
    EXPECT_FALSE(rehearsal.isRunning());
}

TEST_F(RehearsalViewTest, SpeedListSetsTheTickLength)
{
    openSequenceView();
    view.transport->speed->setCurrentIndex(view.transport->speed->findData(25));
    EXPECT_EQ(rehearsal.speed(), 25);
    focusRow(0);
    key(Qt::Key_F5);
    EXPECT_EQ(rehearsal.timer().Interval(), 200);
    rehearsal.stop();
}

TEST_F(RehearsalViewTest, CommaAndPeriodStepWhileStopped)
{
    openSequenceView();
    focusRow(0);
    key(Qt::Key_Period);
    key(Qt::Key_Period);
    EXPECT_EQ(rehearsal.playhead(), 2);
    key(Qt::Key_Comma);
    EXPECT_EQ(rehearsal.playhead(), 1);
    // One step on is where step 1's pose is reached, the last tick of the
    // move into it; the next the jump to step 2, on its first tick.
    key(Qt::Key_Period, Qt::ControlModifier);
    Trajectory fresh(editor.table());
    EXPECT_EQ(rehearsal.playhead(), fresh.moveInto(1)->ticks);
    EXPECT_EQ(fresh.poseAt(*rehearsal.playhead())[0], 100);
    EXPECT_EQ(view.chart->playhead(), rehearsal.playhead());
    key(Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(rehearsal.playhead(), fresh.moveInto(2)->start + 1);
    EXPECT_EQ(fresh.poseAt(*rehearsal.playhead())[0], 300);
    key(Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(rehearsal.playhead(), fresh.moveInto(1)->ticks);
}

TEST_F(RehearsalViewTest, DraggingThePlayheadScrubs)
{
    openSequenceView();
    focusRow(0);
    key(Qt::Key_Period); // the marker at tick 1
    SequenceChart& chart = *view.chart;
    chart.fitAll();
    const QRectF plot = chart.plotArea();
    const QPoint from(static_cast<int>(chart.xOfTick(1)), static_cast<int>(plot.center().y()));
    const std::int64_t target = 10; // A moves 2.5 a tick: within one change of tick 1
    const QPoint to(static_cast<int>(std::lround(chart.xOfTick(static_cast<double>(target)))), from.y());

    QTest::mousePress(chart.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(chart.viewport(), to);
    EXPECT_NEAR(static_cast<double>(*rehearsal.playhead()), static_cast<double>(target), 2.0);
    Trajectory fresh(editor.table());
    EXPECT_EQ(FramePositions(core.frame.OutFrame), fresh.poseAt(*rehearsal.playhead()));
    EXPECT_EQ(core.composer.heldBy(), FrameSource::Rehearsal);
    QTest::mouseRelease(chart.viewport(), Qt::LeftButton, {}, to);
    EXPECT_FALSE(core.composer.heldBy().has_value());
}

// The playback window's buttons wait while a rehearsal runs, and the
// rehearsal waits while that window plays.
TEST_F(RehearsalViewTest, PlaybackWindowAndRehearsalExcludeEachOther)
{
    openSequenceView();
    click(main.Button4); // "START"
    TForm4& form4 = windows.Form4;
    ASSERT_TRUE(form4.isVisible());
    click(form4.Button1.get()); // "start"
    EXPECT_FALSE(view.transport->play->isEnabled());
    click(form4.Button2.get()); // "stop"
    EXPECT_TRUE(view.transport->play->isEnabled());

    view.transport->play->trigger();
    ASSERT_TRUE(rehearsal.isRunning());
    EXPECT_FALSE(form4.Button1->isEnabled());
    EXPECT_FALSE(form4.Button3->isEnabled());
    rehearsal.stop();
    EXPECT_TRUE(form4.Button1->isEnabled());
}

TEST_F(RehearsalViewTest, ServoSettingsAreAppliedAndKept)
{
    // The user fills the dialog in when it comes up.
    QTimer watch;
    bool answered = false;
    QObject::connect(&watch, &QTimer::timeout, [&answered] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || answered)
            return;
        auto* guard = static_cast<ServoGuardDialog*>(dialog);
        EXPECT_EQ(guard->windowTitle(), ServoGuardDialog::Caption);
        guard->minimum[0]->setValue(50);
        guard->maxChange->setValue(10);
        answered = true;
        guard->accept();
    });
    watch.start(10);
    main.Ustawieniaserw1->trigger();
    EXPECT_TRUE(answered);
    EXPECT_EQ(rehearsal.limits().minimum[0], 50);
    EXPECT_EQ(rehearsal.limits().maxChange, 10);
    // Kept for the next start: the largest change in the settings, the end
    // stops in a profile of their own, which is now the one in use.
    EXPECT_EQ(Config::instance().get(Config::MaxChange), 10);
    ASSERT_FALSE(core.profilePath().isEmpty());
    EXPECT_EQ(Config::instance().get(Config::ProfileFile), core.profilePath());
    EXPECT_EQ(RobotProfile::read(core.profilePath()).limits(10), rehearsal.limits());
    // The next test starts from the defaults.
    QFile::remove(core.profilePath());
    Config::instance().reset(Config::MaxChange);
    Config::instance().reset(Config::ProfileFile);
}

} // namespace
