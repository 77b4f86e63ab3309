// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/SequenceView.h"
#include "playback/Trajectory.h"
#include "support/EditorScript.h"
#include "support/ProgramFixture.h"
#include "support/SequenceFixtures.h"
#include "ui/mainwindow/Slider.h"
#include "ui/mainwindow/robot.h"
#include "ui/playback/Unit4.h"
#include "ui/sequenceview/ChartAxis.h"
#include "ui/sequenceview/ChartLayer.h"
#include "ui/sequenceview/RehearsalControls.h"
#include "ui/sequenceview/SequenceChart.h"
#include "ui/sequenceview/StepListModel.h"
#include "ui/shared/AutoLabel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The program as its entry makes it, with the sequence view at hand.
class SequenceViewTest : public ProgramFixture {
protected:
    // Goes through the real F3 shortcut, which needs an active window, and lets pending events run
    // before returning. An ASSERT that fails here leaves just this helper, so the calling test
    // still runs on and reports its own failures.
    void openView()
    {
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        QTest::keyClick(&main, Qt::Key_F3);
        ASSERT_TRUE(QTest::qWaitFor([this] { return view.isVisible(); }));
        settle();
    }
    // The view draws once the command that changed the sequence is over.
    static void settle() { QTest::qWait(0); }

    // Asks the model directly, not the table widget, so a row scrolled out of sight can be checked
    // too. A role the model has no value for comes back as an empty string.
    QString cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return view.steps->data(view.steps->index(row, column), role).toString();
    }
    QVariant cellValue(int row, int column, int role) const
    {
        return view.steps->data(view.steps->index(row, column), role);
    }
    QStringList column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < view.steps->rowCount(); ++row)
            texts << cell(row, column);
        return texts;
    }
    // The ticks of each move as a fresh run over the editor's table counts them.
    QStringList freshTicks() const
    {
        // The leading empty text stands for row 0: no move leads into step 0, so move 0 belongs to
        // row 1, move 1 to row 2 and so on. This makes the list comparable with the ticks column
        // as a whole.
        Trajectory fresh(editor.table());
        QStringList texts { QString() };
        for (int index = 0; index < fresh.moveCount(); ++index)
            texts << QString::number(fresh.move(index).ticks);
        return texts;
    }
    void clickRow(int row)
    {
        const QModelIndex index = view.steps->index(row, StepListModel::StepColumn);
        // The click goes to a point in the viewport, so the row has to be scrolled into it before
        // its rectangle is taken.
        view.stepList->scrollTo(index);
        QTest::mouseClick(view.stepList->viewport(), Qt::LeftButton, {}, view.stepList->visualRect(index).center());
    }
    SequenceChart& chart() const { return *view.chart; }
    // The chart draws what a chart made afresh over the same table draws.
    void expectChartAsFresh() const
    {
        // Declared before the chart that is built over it, so the chart is destroyed first.
        Trajectory trajectory(editor.table());
        SequenceChart fresh(trajectory);
        // How many points a curve keeps depends on the pixel columns of the plot, so the two
        // charts must have the same size before their curves can be compared point by point.
        fresh.resize(chart().size());
        fresh.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
        // An ASSERT, since with unequal plot areas the curve comparisons below would fail for
        // reasons that have nothing to do with the data.
        ASSERT_EQ(fresh.plotArea(), chart().plotArea());
        EXPECT_EQ(chart().shownFrom(), fresh.shownFrom());
        EXPECT_EQ(chart().shownTo(), fresh.shownTo());
        for (int k = 0; k < ServoCount; ++k)
            EXPECT_EQ(chart().curve(k), fresh.curve(k)) << "channel " << k;
        EXPECT_EQ(chart().failureTexts(), fresh.failureTexts());
    }

    SequenceView& view = windows.sequenceView;
};

// The view's places (its size, its splitters) forgotten when the test is
// over, so that the next test in this process opens it as a first run.
// The view is closed first: it keeps its places as it hides.
struct ForgetsViewPlaces {
    explicit ForgetsViewPlaces(QWidget& view)
        : view(view)
    {
    }
    ForgetsViewPlaces(const ForgetsViewPlaces&) = delete;
    ForgetsViewPlaces& operator=(const ForgetsViewPlaces&) = delete;
    ~ForgetsViewPlaces()
    {
        view.close();
        QSettings(QStringLiteral("Kinetar"), QStringLiteral("Kinetar")).remove(QStringLiteral("sequenceView"));
    }
    QWidget& view;
};

TEST_F(SequenceViewTest, F3InTheNewViewMenuOpensTheWindowOnceBuiltAndReused)
{
    QStringList titles;
    for (QAction* menu : main.MainMenu1->actions())
        titles << menu->text();
    EXPECT_EQ(titles, (QStringList { "&Zbiór", "&Edycja", "&Widok", "&Robot", "&Pomoc" }));
    EXPECT_EQ(main.Przebiegsekwencji1->text(), "Przebieg &sekwencji");
    EXPECT_EQ(main.Przebiegsekwencji1->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(main.widok1->actions(), QList<QAction*> { main.Przebiegsekwencji1 });

    // Created with the others, hidden and empty: start-up builds nothing.
    EXPECT_FALSE(view.isVisible());
    EXPECT_FALSE(view.isBuilt());
    EXPECT_EQ(view.chart, nullptr);

    openView();
    EXPECT_TRUE(view.isVisible());
    EXPECT_TRUE(view.isBuilt());
    EXPECT_EQ(view.windowTitle(), "Przebieg sekwencji");
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(view.testAttribute(Qt::WA_QuitOnClose));
    // A window of fixed size has equal minimum and maximum sizes, so a difference between them
    // shows that it can be resized.
    EXPECT_NE(view.minimumSize(), view.maximumSize()); // resizable

    // Remembers the address of the chart: finding the same one after closing and opening shows
    // that the window was hidden and not built again.
    SequenceChart* built = view.chart;
    view.close();
    EXPECT_TRUE(main.isVisible());
    openView();
    EXPECT_EQ(view.chart, built);
}

// The view's remembered size larger than the screen: it opens within the
// screen, and its curves are drawn at that size, not the remembered one.
TEST_F(SequenceViewTest, OpensWithinTheScreenWhateverSizeWasRemembered)
{
    QSettings(QStringLiteral("Kinetar"), QStringLiteral("Kinetar"))
        .setValue(QStringLiteral("sequenceView/geometry"), QRect(0, 0, 30000, 30000));
    openView();
    const QRect screen = view.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(view.frameGeometry()))
        << view.frameGeometry().width() << " x " << view.frameGeometry().height();
    EXPECT_LE(view.chart->width(), screen.width());
    view.close();
    const QRect saved = QSettings(QStringLiteral("Kinetar"), QStringLiteral("Kinetar"))
                            .value(QStringLiteral("sequenceView/geometry"))
                            .toRect();
    EXPECT_TRUE(screen.contains(saved)) << saved.width() << " x " << saved.height();
}

// Beside the main window on a 1024 px screen: a full table of the widest
// values and a long readout leave the view at most 640 px wide, and what
// its toolbars cannot show stays behind an arrow that Tab reaches, every
// action of them having its key in this window besides.
TEST_F(SequenceViewTest, FitsANarrowScreenWithEveryToolbarActionAtHand)
{
    const ForgetsViewPlaces forgets(view);
    loadTable(editor, extremeTable());
    openView();
    view.hoverLabel->setText(QString(300, u'x'));
    settle();
    EXPECT_LE(view.minimumSizeHint().width(), 640);
    EXPECT_LE(view.layout()->minimumSize().width(), 640);

    view.resize(640, 600);
    settle();
    for (QToolBar* bar : { view.toolBar, view.transport->toolBar }) {
        bool someHidden = false;
        for (QAction* action : bar->actions()) {
            if (action->isSeparator())
                continue;
            const QWidget* shown = bar->widgetForAction(action);
            someHidden = someHidden || shown == nullptr || !shown->isVisible();
            if (qobject_cast<QWidgetAction*>(action) != nullptr)
                continue; // the speed list, below
            // Its key works anywhere in the window, or the view's menu holds it.
            EXPECT_TRUE((!action->shortcut().isEmpty() && view.actions().contains(action))
                || view.edycjaMenu->actions().contains(action))
                << action->text().toStdString();
        }
        auto* arrow = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        ASSERT_NE(arrow, nullptr);
        EXPECT_EQ(arrow->isVisible(), someHidden);
        EXPECT_TRUE(arrow->focusPolicy() & Qt::TabFocus);
    }
    // The speed list lies on the transport's bar, shown or behind its arrow.
    EXPECT_TRUE(view.transport->speed->focusPolicy() & Qt::TabFocus);
}

// The splitter between the curves and the list is where it was left, in
// this run and the next.
TEST_F(SequenceViewTest, SplitterComesBackWhereItWasLeft)
{
    const ForgetsViewPlaces forgets(view);
    openView();
    const int total = view.splitter->sizes().value(0) + view.splitter->sizes().value(1);
    view.splitter->setSizes({ total / 4, total - total / 4 });
    const QList<int> left = view.splitter->sizes();
    view.close();
    EXPECT_FALSE(QSettings(QStringLiteral("Kinetar"), QStringLiteral("Kinetar"))
                     .value(Config::SequenceViewSplitter.name)
                     .toByteArray()
                     .isEmpty());
    view.splitter->setSizes({ total - total / 4, total / 4 });
    openView();
    EXPECT_EQ(view.splitter->sizes(), left);
}

// Steps as stored, moves as played: a move into step 1 of Time x 20 ticks,
// a failing time of 0, a jump after a move (10), a move after a jump (20)
// and a negative time (one tick); values the sliders show clamped marked.
TEST_F(SequenceViewTest, StepListShowsEveryStepAsStoredAndAsPlayed)
{
    // The pairs are channel A and Time, and they fill the steps from 1 on; step 0 stays zero. Five
    // pairs therefore give six rows.
    loadTable(editor, tableOf({ { 600, 2 }, { 7, 0 }, { 9, 1 }, { 300, 300 }, { 5, -4 } }));
    openView();

    ASSERT_EQ(view.steps->rowCount(), 6);
    EXPECT_EQ(column(StepListModel::StepColumn), (QStringList { "0", "1", "2", "3", "4", "5" }));
    EXPECT_EQ(column(StepListModel::FirstServoColumn), (QStringList { "0", "600", "7", "9", "300", "5" }));
    EXPECT_EQ(column(StepListModel::TimeColumn), (QStringList { "0", "2", "0", "1", "300", "-4" }));
    // In order: 2 x 20 = 40, the failing time counted as one tick, 10, 20, and one tick for the
    // negative time.
    EXPECT_EQ(column(StepListModel::TicksColumn), (QStringList { "", "40", "1", "10", "20", "1" }));
    EXPECT_EQ(column(StepListModel::TicksColumn), freshTicks());
    // A tick lasts 0.05 s, so 40 ticks read "2,00" and a single tick "0,05".
    EXPECT_EQ(column(StepListModel::LengthColumn), (QStringList { "", "2,00", "0,05", "0,50", "1,00", "0,05" }));
    // Each start is the sum of the lengths above it: 0, 40, 41, 51 and 71 ticks. The last move
    // adds one tick, which makes the total 72 ticks or 3,60 s.
    EXPECT_EQ(column(StepListModel::StartColumn), (QStringList { "", "0,00", "2,00", "2,05", "2,55", "3,55" }));
    EXPECT_EQ(view.totalLabel->text(), "Długość sekwencji: 3,60 s, takty: 72");

    // The servo sliders reach 0..511 and the time slider 1..255, so a stored 600 shows as 511, 300
    // as 255, and both 0 and -4 as 1. The list keeps the stored number and adds the shown one as a
    // tool tip.
    const struct {
        int row;
        int column;
        const char* shown;
    } clamped[] = {
        { 1, StepListModel::FirstServoColumn, "suwak pokazuje 511" },
        { 0, StepListModel::TimeColumn, "suwak pokazuje 1" },
        { 4, StepListModel::TimeColumn, "suwak pokazuje 255" },
        { 5, StepListModel::TimeColumn, "suwak pokazuje 1" },
    };
    // Inside this loop "column" is the number from the case and hides the helper of the same name.
    for (const auto& [row, column, shown] : clamped) {
        EXPECT_EQ(cellValue(row, column, Qt::ForegroundRole).value<QColor>(), StepListModel::ClampedColour) << row;
        EXPECT_TRUE(cell(row, column, Qt::ToolTipRole).contains(shown))
            << cell(row, column, Qt::ToolTipRole).toStdString();
    }
    // The mark belongs to the cell and not to the row: in row 4 the value 300 fits a servo slider
    // but is too large for the time slider.
    EXPECT_FALSE(cellValue(4, StepListModel::FirstServoColumn, Qt::ForegroundRole).isValid()); // 300 fits
    EXPECT_FALSE(cellValue(3, StepListModel::TimeColumn, Qt::ForegroundRole).isValid());

    // The step whose time made the engine fail, with the engine's text; no error box.
    EXPECT_EQ(
        cellValue(2, StepListModel::TicksColumn, Qt::BackgroundRole).value<QColor>(), StepListModel::FailedColour);
    EXPECT_EQ(cell(2, StepListModel::TicksColumn, Qt::ToolTipRole), "Floating point division by zero");
    // The failure is named once, by the number of the step the move leads into, which is also its
    // row.
    EXPECT_EQ(chart().failureTexts(), QStringList { "krok 2: Floating point division by zero" });

    // Loading left the editor at step 0.
    EXPECT_TRUE(cellValue(0, StepListModel::StepColumn, Qt::FontRole).value<QFont>().bold());
    // Rows other than the current one give no font at all, so the view falls back on its own.
    EXPECT_FALSE(cellValue(1, StepListModel::StepColumn, Qt::FontRole).isValid());
}

// A click on a row does what moving the step slider there does: the same
// labels, frame and cursor as a twin program whose step slider is moved.
TEST_F(SequenceViewTest, ClickingARowNavigatesAsTheStepSliderDoes)
{
    // One constant table is loaded into both programs, so a difference between them can come only
    // from the way they are navigated.
    const StepTable table = [] {
        StepTable steps = tableOf({ { 100, 2 }, { 200, 3 }, { 700, 4 }, { 50, 1 }, { 20, 9 } });
        // Far above the 511 a slider can show, like the 700 in channel A of this step. Visiting
        // rows with such values would also compare how the two programs clamp them.
        steps.Steps[3].Servo[7] = 65535;
        return steps;
    }();
    // "dodaj" at step 2 leaves the step slider reaching 0..3 of the five steps.
    const char* script = "J-2 K2 dodaj";
    loadTable(editor, table);
    runEditorScript(editor, script);
    openView();
    // The two counts differ on purpose here: the slider ends at 3 while the list still has rows 0
    // to 5. Clicking row 5 thus asks for a step beyond the slider's reach.
    ASSERT_EQ(main.ScrollBar1->Max(), 3);
    ASSERT_EQ(view.steps->rowCount(), 6);

    ProgramCore twin;
    loadTable(twin.editor, table);
    runEditorScript(twin.editor, script);

    // Row 5 comes first, while the slider still ends at 3. After it the twin's range reaches 5, so
    // rows 1, 4 and 0 are plain moves within the range.
    for (const int row : { 5, 1, 4, 0 }) {
        clickRow(row);
        // Setting a position clamps it to the range, so without the wider maximum a move to 5
        // would stop at 3.
        if (row > twin.editor.ScrollBar1.Max())
            twin.editor.ScrollBar1.setMax(row);
        twin.editor.ScrollBar1.setPosition(row);

        SCOPED_TRACE(row);
        EXPECT_EQ(editor.CurrentStep(), row);
        EXPECT_EQ(editor.CurrentStep(), twin.editor.CurrentStep());
        EXPECT_EQ(editor.LastStep(), twin.editor.LastStep());
        EXPECT_EQ(main.ScrollBar1->Position(), row);
        // The window's captions are compared with the twin's values, so they also show that the
        // widgets were redrawn after the click.
        EXPECT_EQ(main.Label2->caption(), twin.editor.text(EditorText::Step));
        EXPECT_EQ(main.Label4->caption(), QString::number(twin.editor.ScrollBar2.Position()));
        for (std::size_t k = 0; k < ServoCount; ++k)
            EXPECT_EQ(main.servoLabels()[k]->caption(), QString::number(twin.editor.servoSliders()[k]->Position()));
        EXPECT_EQ(core.frame.OutFrame, twin.frame.OutFrame);
        EXPECT_TRUE(cellValue(row, StepListModel::StepColumn, Qt::FontRole).value<QFont>().bold());
    }
}

// The list, the length and the curves follow "dodaj", "zapętl", "reset",
// "Nowy" and a load, each as soon as the command is over.
TEST_F(SequenceViewTest, FollowsEveryCommandAndLoad)
{
    openView();
    // Checks the view against the editor's table from several sides: row count, ticks, total,
    // chart and stored positions. It settles first, because the view redraws from the event loop
    // after the command and not during it.
    const auto expectCurrent = [this](int rows, const char* total) {
        settle();
        Trajectory fresh(editor.table());
        EXPECT_EQ(view.steps->rowCount(), rows);
        EXPECT_EQ(column(StepListModel::TicksColumn), freshTicks());
        EXPECT_EQ(view.totalLabel->text(), QString::fromUtf8(total));
        expectChartAsFresh();
        QStringList stored;
        for (int step = 0; step < rows; ++step)
            stored << QString::number(editor.step(step).Servo[0]);
        EXPECT_EQ(column(StepListModel::FirstServoColumn), stored);
    };

    expectCurrent(1, "Długość sekwencji: 0,00 s, takty: 0");
    // "dodaj" stores a step and prefills the next with a copy, so two of them leave three steps:
    // 100, 200 and a copy of 200. Both moves last Time 3, the first at 20 ticks a unit and the
    // second at 10.
    runEditorScript(editor, "A100 T2 dodaj A200 T3 dodaj");
    expectCurrent(3, "Długość sekwencji: 4,50 s, takty: 90"); // 3 x 20 + 3 x 10
    // Step 1 is overwritten with Time 1 and its copy lands in step 2, so the row count stays at 3
    // while both moves become jumps.
    runEditorScript(editor, "K1 A150 T1 dodaj");
    expectCurrent(3, "Długość sekwencji: 2,00 s, takty: 40"); // two jumps of 20
    runEditorScript(editor, "zapetl");
    expectCurrent(3, "Długość sekwencji: 2,00 s, takty: 40"); // a jump, then a move after it
    // The total is the same 40 ticks as before "zapetl", so this cell is what shows that the list
    // took in the change.
    EXPECT_EQ(cell(2, StepListModel::FirstServoColumn), "100"); // step 0's pose, copied
    runEditorScript(editor, "reset");
    // Steps 0 and 1 remain, with the single jump into step 1: 20 ticks.
    expectCurrent(2, "Długość sekwencji: 1,00 s, takty: 20");
    runEditorScript(editor, "nowy");
    expectCurrent(1, "Długość sekwencji: 0,00 s, takty: 0");
    loadTable(editor, tableOf({ { 100, 2 }, { 0, 255 } }));
    // 2 x 20 + 255 x 10 = 2590 ticks, at 0.05 s each 129,50 s.
    expectCurrent(3, "Długość sekwencji: 129,50 s, takty: 2590");
}

// Hidden, the view does no work; shown again, it shows the sequence as it is.
TEST_F(SequenceViewTest, ClosingAndReopeningKeepsNothingStale)
{
    loadTable(editor, tableOf({ { 100, 2 }, { 0, 2 } }));
    openView();
    // 2 x 20 + 2 x 10 = 60 ticks.
    EXPECT_EQ(view.totalLabel->text(), "Długość sekwencji: 3,00 s, takty: 60");
    view.close();

    loadTable(editor, tableOf({ { 300, 4 }, { 10, 1 }, { 400, 2 } }));
    // Both the load and this edit happen while the window is hidden. The load gives steps 0 to 3;
    // "dodaj" at step 3, the last one, appends step 4, hence the five rows below.
    runEditorScript(editor, "K3 A222 T5 dodaj");
    settle();
    openView();
    EXPECT_EQ(view.steps->rowCount(), 5);
    EXPECT_EQ(column(StepListModel::TicksColumn), freshTicks());
    Trajectory fresh(editor.table());
    EXPECT_EQ(view.totalLabel->text(),
        QStringLiteral("Długość sekwencji: %1 s, takty: %2")
            .arg(StepListModel::secondsText(fresh.tickCount()))
            .arg(fresh.tickCount()));
    // The range shown is fitted to the new run as well, so the end of the former 60 ticks is not
    // kept.
    EXPECT_EQ(chart().shownTo(), static_cast<double>(fresh.tickCount()));
    expectChartAsFresh();
}

TEST_F(SequenceViewTest, PlayheadFollowsARunningPlayback)
{
    loadTable(editor, tableOf({ { 100, 2 }, { 0, 2 } }));
    openView();
    // The playhead is an optional value: empty until a playback runs, which is different from
    // standing at tick 0.
    EXPECT_FALSE(chart().playhead());
    main.Button4Click(); // "START"
    core.playback.Button1Click(); // "start"
    // The timer's handler is called by hand, so the number of ticks is exact and does not depend
    // on the clock.
    for (int tick = 0; tick < 7; ++tick)
        core.playback.Timer1.OnTimer();
    EXPECT_EQ(chart().playhead(), 7);
    windows.Form4.Button3->click(); // "reset"
    core.playback.Timer1.OnTimer();
    // The playback goes on after "reset" but counts from the start again, so one more tick gives 1
    // and not 8.
    EXPECT_EQ(chart().playhead(), 1);
    core.playback.Button2Click(); // "stop"
}

// The axes tick at round values counted from 0, each label with the decimals
// its interval needs; a tick on the range's edge is kept.
TEST(ChartAxisTest, TicksAtRoundValuesWithTheirDecimals)
{
    // The count is the number of intervals wished for, and the expected interval is the range
    // divided by it, raised to a round value. For -15.33 to 526.33 with 8 that is 541.66 / 8 =
    // 67.7, hence 100; for 12.34 to 13.01 with 10 it is 0.067, hence 0.1.
    struct Case {
        const char* name;
        double low, high;
        int count;
        double interval;
        QStringList labels;
    };
    const Case cases[] = {
        { "seconds of a short run", 0, 0.5, 10, 0.05,
            { "0.00", "0.05", "0.10", "0.15", "0.20", "0.25", "0.30", "0.35", "0.40", "0.45", "0.50" } },
        { "positions with a margin", -15.33, 526.33, 8, 100, { "0", "100", "200", "300", "400", "500" } },
        { "positions wrapped to 65535", -1966.05, 67501.05, 8, 10000,
            { "0", "10000", "20000", "30000", "40000", "50000", "60000" } },
        { "zoomed in, starting past 0", 12.34, 13.01, 10, 0.1,
            { "12.4", "12.5", "12.6", "12.7", "12.8", "12.9", "13.0" } },
        { "below 0 through 0", -0.3, 0.3, 6, 0.1, { "-0.3", "-0.2", "-0.1", "0.0", "0.1", "0.2", "0.3" } },
    };
    for (const Case& c : cases) {
        ChartAxis axis(QStringLiteral("czas [s]"));
        axis.setRange(c.low, c.high, c.count);
        // The range is kept exactly as given and not widened to the nearest ticks; -15.33 stays
        // the minimum although the first tick is at 0.
        EXPECT_EQ(axis.min(), c.low) << c.name;
        EXPECT_EQ(axis.max(), c.high) << c.name;
        EXPECT_DOUBLE_EQ(axis.tickInterval(), c.interval) << c.name;
        QStringList labels;
        for (const double tick : axis.ticks())
            labels << axis.label(tick);
        // Comparing the whole list also checks the number of ticks, both edges, and that the tick
        // in the middle of -0.3 to 0.3 reads "0.0" without a sign.
        EXPECT_EQ(labels, c.labels) << c.name;
    }
}

// Opens the view on a long run and adds helpers that aim at a tick, turn the wheel and count
// pixels. The inherited helpers work on the same view.
class SequenceChartTest : public SequenceViewTest {
protected:
    void SetUp() override
    {
        // Twelve slow moves: 5100 + 11 x 2550 ticks, far more than the columns.
        StepTable table;
        for (int step = 1; step <= 12; ++step) {
            // Channel A swings between 500 and 20, so nearly the whole height is crossed in each
            // move after the first. Channel C climbs evenly from 40 to 480, and D to H stay 0.
            table.Steps[static_cast<std::size_t>(step)].Servo[0] = static_cast<std::uint16_t>(step % 2 ? 500 : 20);
            table.Steps[static_cast<std::size_t>(step)].Servo[2] = static_cast<std::uint16_t>(step * 40);
            table.Steps[static_cast<std::size_t>(step)].Time = 255;
        }
        table.Steps[6].Servo[1] = 600; // beyond the sliders
        table.LastStep = 12;
        loadTable(editor, table);
        // Sized before it opens, so that the chart is laid out for this width.
        view.resize(900, 700);
        openView();
        // Read after opening, because the view is not built before that. The run is 5100 + 11 x
        // 2550 = 33150 ticks long.
        ticks = view.trajectory()->tickCount();
    }

    // Follows the scale in use, so the point has to be taken again after a zoom or a pan.
    QPointF pointAt(double tick) const { return { chart().xOfTick(tick), chart().plotArea().center().y() }; }
    // Qt counts 120 units for one notch of a wheel, and positive notches zoom in here. The event
    // is sent and not posted, so the chart has handled it when this returns.
    void wheel(const QPointF& at, int notches)
    {
        QWheelEvent event(at, chart().viewport()->mapToGlobal(at), {}, { 0, 120 * notches }, Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(chart().viewport(), &event);
    }
    // Counts exact matches in a picture of the chart alone. Pixels blended with the background are
    // left out, and so are the legend boxes, which lie outside the chart.
    int pixelsOf(const QColor& colour) const
    {
        const QImage image = chart().grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == colour;
        return count;
    }

    std::int64_t ticks = 0;
};

// The whole run at two points per pixel column at most, its extremes kept;
// zoomed in, every tick a point at its own pose.
TEST_F(SequenceChartTest, CurvesKeepTheExtremesOfEveryColumnAndEveryTickUpClose)
{
    EXPECT_EQ(chart().shownFrom(), 0);
    EXPECT_EQ(chart().shownTo(), static_cast<double>(ticks));
    const auto columns = static_cast<qsizetype>(chart().plotArea().width());
    const Trajectory::Extremes all = view.trajectory()->extremes(1, ticks);
    for (int k = 0; k < ServoCount; ++k) {
        const QList<QPointF>& curve = chart().curve(k);
        // A column may hold many ticks, and two points are enough to keep its lowest and highest
        // position.
        ASSERT_LE(curve.size(), 2 * columns);
        const auto [lowest, highest] = std::minmax_element(
            curve.begin(), curve.end(), [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
        // Checked against the extremes the trajectory itself reports for ticks 1 to the end, so a
        // peak lost in thinning out the points would show up here.
        EXPECT_EQ(lowest->y(), all.lowest[static_cast<std::size_t>(k)]) << k;
        EXPECT_EQ(highest->y(), all.highest[static_cast<std::size_t>(k)]) << k;
    }
    EXPECT_GE(chart().positionAxis()->max(), 600);

    // Stops once a tick is at least two pixels wide. The point is taken anew each time round,
    // since every zoom shifts where tick 7000 may be aimed at.
    while (chart().ticksPerColumn() > 0.5)
        wheel(pointAt(7000), 3);
    for (const QPointF& point : chart().curve(2)) {
        const auto tick = static_cast<std::int64_t>(point.x());
        // Up close the points must lie on whole ticks; a point between two ticks would have no
        // pose to compare with.
        ASSERT_EQ(point.x(), static_cast<double>(tick));
        ASSERT_EQ(point.y(), view.trajectory()->poseAt(tick)[2]) << tick;
    }
}

TEST_F(SequenceChartTest, WheelZoomsAroundThePointerDragPansHomeFits)
{
    const QPointF at = pointAt(10000);
    wheel(at, 2);
    // Each notch zooms by 1.25, so two leave 33150 / 1.5625 = 21216 ticks in sight.
    EXPECT_NEAR(chart().shownTo() - chart().shownFrom(), static_cast<double>(ticks) / (1.25 * 1.25), 1);
    // The tick under the pointer stays where it was, which is what makes the zoom go around the
    // pointer.
    EXPECT_NEAR(chart().tickAtX(at.x()), 10000, 1);

    const double from = chart().shownFrom();
    const double perPixel = (chart().shownTo() - from) / chart().plotArea().width();
    QTest::mousePress(chart().viewport(), Qt::LeftButton, {}, at.toPoint());
    QTest::mouseMove(chart().viewport(), (at - QPointF(100, 0)).toPoint());
    QTest::mouseRelease(chart().viewport(), Qt::LeftButton, {}, (at - QPointF(100, 0)).toPoint());
    // Dragging 100 pixels to the left moves the range forward by as many pixels' worth of ticks.
    // The pointer is rounded to whole pixels, hence the tolerance of one.
    EXPECT_NEAR(chart().shownFrom(), from + 100 * perPixel, perPixel);

    // Panned past the end, the view stops at the run's end.
    for (int drag = 0; drag < 10; ++drag) {
        // Each round drags 400 pixels the same way, more in total than the part of the run left to
        // the right.
        QTest::mousePress(chart().viewport(), Qt::LeftButton, {}, at.toPoint());
        QTest::mouseMove(chart().viewport(), (at - QPointF(400, 0)).toPoint());
        QTest::mouseRelease(chart().viewport(), Qt::LeftButton, {}, (at - QPointF(400, 0)).toPoint());
    }
    EXPECT_EQ(chart().shownTo(), static_cast<double>(ticks));

    chart().setFocus();
    QTest::keyClick(&chart(), Qt::Key_Home);
    EXPECT_EQ(chart().shownFrom(), 0);
    EXPECT_EQ(chart().shownTo(), static_cast<double>(ticks));
    // Zooms in again, so that the button has something to undo.
    wheel(at, 5);
    view.fitButton->click();
    EXPECT_EQ(chart().shownTo() - chart().shownFrom(), static_cast<double>(ticks));
}

TEST_F(SequenceChartTest, HoverTellsTickTimeStepAndTheEightPositions)
{
    // At 0.2 ticks a column a tick is at least five pixels wide, so rounding the pointer to a
    // whole pixel still leaves it on tick 5150.
    while (chart().ticksPerColumn() > 0.2)
        wheel(pointAt(5150), 3);
    QTest::mouseMove(chart().viewport(), pointAt(5150).toPoint());
    const ServoPositions pose = view.trajectory()->poseAt(5150);
    // 5150 x 0.05 s = 257,50 s. The move into step 1 ends at tick 5100, so this tick belongs to
    // step 2. D to H are plain zeros because the set-up writes just A, B and C.
    EXPECT_EQ(view.hoverLabel->text(),
        QStringLiteral("takt 5150 · 257,50 s · krok 2 ·  A %1  B %2  C %3  D 0  E 0  F 0  G 0  H 0")
            .arg(pose[0])
            .arg(pose[1])
            .arg(pose[2]));
    QTest::mouseMove(chart().viewport(), QPoint(1, 1)); // off the plot
    EXPECT_EQ(view.hoverLabel->text(), "");
}

// Each channel has its colour, and its legend box hides and shows its curve.
TEST_F(SequenceChartTest, LegendTogglesACurve)
{
    const QColor channelC = SequenceChart::channelColour(2);
    // Makes sure the colour is there to begin with; otherwise finding none after the click would
    // prove nothing.
    ASSERT_GT(pixelsOf(channelC), 100);
    view.legend[2]->click();
    EXPECT_FALSE(chart().channelShown(2));
    EXPECT_EQ(pixelsOf(channelC), 0);
    EXPECT_GT(pixelsOf(SequenceChart::channelColour(0)), 100);
    view.legend[2]->click();
    EXPECT_GT(pixelsOf(channelC), 100);

    // The position axis covers what the shown channels reach: B's 600.
    EXPECT_GE(chart().positionAxis()->max(), 600);
    view.legend[1]->click();
    EXPECT_LT(chart().positionAxis()->max(), 600);
    // With B hidden the highest position left is A's 500, yet the axis still reaches the sliders'
    // full 511.
    EXPECT_GE(chart().positionAxis()->max(), 511);
}

// A layer added to the chart (a waveform, a beat grid) is drawn over all the
// others, the playhead included, within the plot and a pixel around it; it is
// laid out anew whenever the stretch in view or the run changes.
TEST_F(SequenceChartTest, ALayerAddedIsDrawnOnTopWithinThePlotAndFollowsTheView)
{
    struct Cover : ChartLayer {
        explicit Cover(const SequenceChart& chart)
            : chart(chart)
        {
        }
        void layOut() override
        {
            ++layOuts;
            from = chart.shownFrom();
        }
        void paint(QPainter& painter, const QRectF&) override { painter.fillRect(chart.rect(), Qt::magenta); }
        const SequenceChart& chart;
        int layOuts = 0;
        double from = -1;
    };
    chart().setPlayhead(ticks / 2);
    auto added = std::make_unique<Cover>(chart());
    Cover& cover = *added;
    chart().addLayer(std::move(added));
    const QImage image = chart().grab().toImage();
    const QRect plot = chart().plotArea().toAlignedRect();
    const int playheadX = static_cast<int>(std::lround(chart().xOfTick(static_cast<double>(ticks / 2))));
    for (const QPoint at : { plot.center(), plot.topLeft() + QPoint(2, 2), plot.bottomRight() - QPoint(2, 2),
             QPoint(playheadX, plot.center().y()) })
        EXPECT_EQ(image.pixelColor(at), QColor(Qt::magenta)) << at.x() << "," << at.y();
    for (const QPoint at : { plot.topLeft() - QPoint(3, 0), plot.bottomLeft() + QPoint(0, 4) })
        EXPECT_NE(image.pixelColor(at), QColor(Qt::magenta)) << "the axes' labels: " << at.x() << "," << at.y();

    wheel(pointAt(10000), 2);
    ASSERT_GT(chart().shownFrom(), 0);
    EXPECT_EQ(cover.from, chart().shownFrom());
    const int layOuts = cover.layOuts;
    core.history.setStepValues({ 3 }, 2, 77, 3);
    QTest::qWait(0);
    EXPECT_GT(cover.layOuts, layOuts) << "the run changed";
}

} // namespace
