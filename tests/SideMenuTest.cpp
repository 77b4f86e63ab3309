// SPDX-License-Identifier: GPL-3.0-or-later
// The sequence view's side and pose commands with the robot's profile:
// disabled with their reason without mirror pairs, each one undo step in
// "Edycja"; the "Pozy" list and its commands; and the channels' names
// wherever a channel is shown, with exactly the old texts where the
// profile names none.
#include "editor/EditHistory.h"
#include "editor/MirrorPairs.h"
#include "editor/SequenceExport.h"
#include "editor/ServoGuard.h"
#include "model/FirmwareHeader.h"
#include "model/SequenceFile.h"
#include "support/ProgramFixture.h"
#include "support/SequenceFixtures.h"
#include "ui/mainwindow/Slider.h"
#include "ui/mainwindow/robot.h"
#include "ui/sequenceview/PoseList.h"
#include "ui/sequenceview/PosePanel.h"
#include "ui/sequenceview/SequenceChart.h"
#include "ui/sequenceview/SequenceView.h"
#include "ui/sequenceview/StepListModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A and B mirror each other; C and D too, D reversed about 300. Two
// channels named, a group and two poses.
RobotProfile namedProfile()
{
    RobotProfile profile;
    // The fields run name, minimum, maximum, centre, reversed, mirror; the last is the index of
    // the other channel, so A says 1 and B says 0.
    profile.channels[0] = { QStringLiteral("lewe ramię"), 0, 511, 256, false, 1 };
    profile.channels[1] = { QStringLiteral("prawe ramię"), 0, 511, 256, false, 0 };
    // Only some fields of C and D are set, so both stay nameless; the tests on names use C as the
    // channel that must keep its bare letter.
    profile.channels[2].mirror = 3;
    profile.channels[3].mirror = 2;
    profile.channels[3].reversed = true;
    profile.channels[3].centre = 300;
    // Bits 0 and 1, A and B. A group holding both channels of a pair says nothing about which one
    // is left.
    profile.groups.append(ChannelGroup { QStringLiteral("ręce"), 0b0011u });
    // Each pose counts up from a round number, so a value found in a step tells both its pose and
    // its channel: 307 can only be channel 7 of the second.
    profile.poses.append(NamedPose { QStringLiteral("stój"), { 100, 101, 102, 103, 104, 105, 106, 107 } });
    profile.poses.append(NamedPose { QStringLiteral("ukłon"), { 300, 301, 302, 303, 304, 305, 306, 307 } });
    return profile;
}

class SideMenuTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        // The three entries land in rows 1 to 3, after a row 0: the tests below find 392 in row 1
        // and the time 4 in row 2.
        loadTable(editor, tableOf({ { 392, 3 }, { 20, 4 }, { 30, 5 } }));
        view.resize(900, 700);
        openSequenceView();
    }
    // Makes the given rows the whole selection and the first of them the current one. The list
    // must not be empty, because its front is read.
    void selectRows(const std::vector<int>& rows)
    {
        QItemSelection selection;
        for (const int row : rows)
            selection.select(view.steps->index(row, 0), view.steps->index(row, StepListModel::ColumnCount - 1));
        // NoUpdate moves the current index alone; the selection is then replaced in one go by the
        // next call.
        view.stepList->selectionModel()->setCurrentIndex(
            view.steps->index(rows.front(), StepListModel::StepColumn), QItemSelectionModel::NoUpdate);
        view.stepList->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        // Runs the events already queued, so that whatever answers the selection through the event
        // loop has done so before the caller triggers a command.
        QTest::qWait(0);
    }
    QByteArray saved() const { return SequenceFile::encode(editor.table(), editor.document().rowCount()); }
    std::vector<QAction*> sideActions() const
    {
        return { view.odbij, view.kopiujLewa, view.kopiujPrawa, view.przesunPol };
    }

    SequenceView& view = windows.sequenceView;
};

TEST_F(SideMenuTest, WithoutMirrorPairsTheSideCommandsAreDisabledAndSayWhy)
{
    const QList<QAction*> menu = view.edycjaMenu->actions();
    for (QAction* action : sideActions()) {
        EXPECT_TRUE(menu.contains(action)) << action->text().toStdString();
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        EXPECT_EQ(action->toolTip(), MirrorPairs::NoPairsMessage);
    }
    EXPECT_EQ(view.odbij->text(), QStringLiteral("Odbij lewo↔prawo"));
    EXPECT_EQ(view.odbij->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    // Ctrl+M does nothing then.
    const QByteArray before = saved();
    // A step is selected, so an empty selection cannot be the reason why the key changes nothing.
    selectRows({ 1 });
    QTest::keyClick(view.stepList, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(core.history.stack().count(), 0);

    core.useProfile(namedProfile(), {});
    for (QAction* action : sideActions()) {
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
        EXPECT_NE(action->toolTip(), MirrorPairs::NoPairsMessage);
    }
    // Going back to an empty profile shows that the commands follow the profile in both
    // directions, and are not merely enabled once.
    core.useProfile(RobotProfile {}, {});
    EXPECT_FALSE(view.odbij->isEnabled());
}

// Ctrl+M on the selected steps: one undo step, taken back to the byte.
TEST_F(SideMenuTest, MirrorFromTheKeysIsOneUndoStep)
{
    core.useProfile(namedProfile(), {});
    // The step is copied and only B changed, so A keeps its 392. The bytes to compare with are
    // taken after this edit, so the undo must give back B = 95 and not what B held earlier.
    editor.document().setStep(1, [&] {
        TStep step = editor.step(1);
        step.Servo[1] = 95;
        return step;
    }());
    const QByteArray before = saved();
    selectRows({ 1 });
    QTest::keyClick(view.stepList, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(editor.step(1).Servo[0], 95);
    EXPECT_EQ(editor.step(1).Servo[1], 392);
    EXPECT_EQ(core.history.stack().undoText(), QStringLiteral("Odbij lewo↔prawo"));
    // Mirroring again would not do as an undo: C = 0 reflects to D = 300 - (0 - 256) = 556, which
    // is cut to 511 at most, and 511 comes back as C = 256 - (511 - 300) = 45. The old step itself
    // has to return.
    core.history.undo();
    EXPECT_EQ(saved(), before);
}

TEST_F(SideMenuTest, PosesAreListedInsertedLaidOnAGroupAndStored)
{
    core.useProfile(namedProfile(), {});
    PoseList& list = *view.poseList;
    ASSERT_EQ(list.poses->count(), 2);
    EXPECT_EQ(list.poses->item(1)->text(), QStringLiteral("ukłon"));
    EXPECT_EQ(list.groups->currentText(), QStringLiteral("ręce"));

    list.poses->setCurrentRow(1);
    selectRows({ 2 });
    const int rows = editor.document().rowCount();
    view.wstawPoze->trigger();
    ASSERT_EQ(editor.document().rowCount(), rows + 1);
    // 300 + 7: the last channel shows that the pose was written to its end, and that the list's
    // current row chose it.
    EXPECT_EQ(editor.step(2).Servo[7], 307);
    EXPECT_EQ(editor.step(2).Time, 4); // the time of the step it went before
    EXPECT_EQ(core.history.stack().undoText(), QStringLiteral("Wstaw pozę"));

    // "stój"'s arms onto steps 0 and 1: the other channels stay.
    list.poses->setCurrentRow(0);
    selectRows({ 0, 1 });
    // The group in the combo box limits what is written: A and B take 100 and 101, while C keeps
    // its 0.
    view.nalozPoze->trigger();
    EXPECT_EQ(editor.step(1).Servo[0], 100);
    EXPECT_EQ(editor.step(1).Servo[1], 101);
    EXPECT_EQ(editor.step(1).Servo[2], 0);
    EXPECT_EQ(core.history.stack().undoText(), QStringLiteral("Nałóż pozę na grupę"));
    EXPECT_EQ(core.history.stack().count(), 2);

    // "Zapisz pozę…": the focused step into the profile and its file; the sequence stays.
    const QByteArray sequence = saved();
    // Stands in for the question about the name, so no dialog waits for an answer during the test.
    view.askPoseName = [](QWidget*) { return QStringLiteral("nowa"); };
    ASSERT_TRUE(view.zapiszPoze->isEnabled());
    selectRows({ 1 });
    view.zapiszPoze->trigger();
    // The lookup gives a pointer, so it is checked with ASSERT before the next line reads through
    // it.
    const NamedPose* stored = core.profile().pose(QStringLiteral("nowa"));
    ASSERT_NE(stored, nullptr);
    // Step 1 got A = 100 from the pose laid on it above, so that is what the focused step hands
    // over.
    EXPECT_EQ(stored->pose[0], 100);
    EXPECT_EQ(saved(), sequence);
    // Still the two steps from inserting and laying on: storing a pose is no command of the
    // sequence's history.
    EXPECT_EQ(core.history.stack().count(), 2);
    ASSERT_FALSE(core.profilePath().isEmpty());
    // Read afresh from the disk, which proves that the pose reached the file and not only the
    // profile in memory.
    const RobotProfile kept = RobotProfile::read(core.profilePath());
    ASSERT_NE(kept.pose(QStringLiteral("nowa")), nullptr);
    EXPECT_EQ(kept.pose(QStringLiteral("nowa"))->pose, stored->pose);
    EXPECT_EQ(list.poses->count(), 3);
}

TEST_F(SideMenuTest, WithoutPosesThePoseCommandsAreDisabledAndSayWhy)
{
    EXPECT_EQ(view.poseList->poses->count(), 0);
    EXPECT_FALSE(view.wstawPoze->isEnabled());
    EXPECT_EQ(view.wstawPoze->toolTip(), QStringLiteral("Profil robota nie ma póz"));
    EXPECT_FALSE(view.nalozPoze->isEnabled());
}

// The channels' names wherever a channel is shown, and exactly the old
// texts where the profile gives none.
TEST_F(SideMenuTest, ChannelsAreShownByTheirNames)
{
    // Checks every place against the same two labels. C is fixed in here, as no profile of this
    // test names it.
    const auto expectTexts = [&](const QString& a, const QString& b) {
        EXPECT_EQ(view.legend[0]->text(), a);
        EXPECT_EQ(view.legend[1]->text(), b);
        EXPECT_EQ(view.legend[2]->text(), QStringLiteral("C"));
        EXPECT_EQ(view.legend[0]->toolTip(), QStringLiteral("Serwo %1: krzywa widoczna lub ukryta").arg(a));
        EXPECT_EQ(view.posePanel->labels[0]->text(), a);
        EXPECT_EQ(view.posePanel->labels[2]->text(), QStringLiteral("C"));
        EXPECT_EQ(view.posePanel->sliders[0]->toolTip(), QStringLiteral("Serwo %1 (0–511)").arg(a));
        EXPECT_EQ(view.steps->headerData(StepListModel::FirstServoColumn, Qt::Horizontal).toString(), a);
    };
    expectTexts(QStringLiteral("A"), QStringLiteral("B"));
    // Without names the main window's sliders have no tooltip at all, not one with the bare
    // letter.
    for (Slider* slider : main.servoSliders())
        EXPECT_EQ(slider->toolTip(), QString());

    core.useProfile(namedProfile(), {});
    expectTexts(QStringLiteral("A · lewe ramię"), QStringLiteral("B · prawe ramię"));
    EXPECT_EQ(main.ScrollBar3->toolTip(), QStringLiteral("Serwo A · lewe ramię"));
    EXPECT_EQ(main.ScrollBar5->toolTip(), QString());

    // The hover readout.
    SequenceChart& chart = *view.chart;
    // Half the trajectory's ticks across and the middle of the plot in height, so the point lies
    // over the curves.
    const QPointF middle(
        chart.xOfTick(static_cast<double>(view.trajectory()->tickCount()) / 2), chart.plotArea().center().y());
    QMouseEvent move(
        QEvent::MouseMove, middle, chart.viewport()->mapToGlobal(middle), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Sent directly, without moving the real pointer; sendEvent returns after the event is
    // handled, so the readout can be read at once.
    QApplication::sendEvent(chart.viewport(), &move);
    EXPECT_TRUE(view.hoverLabel->text().contains(QStringLiteral("  A · lewe ramię ")))
        << view.hoverLabel->text().toStdString();
    EXPECT_TRUE(view.hoverLabel->text().contains(QStringLiteral("  C "))) << view.hoverLabel->text().toStdString();

    core.useProfile(RobotProfile {}, {});
    expectTexts(QStringLiteral("A"), QStringLiteral("B"));
    EXPECT_EQ(main.ScrollBar3->toolTip(), QString());
}

// The guard's message and the C header's comments; the steps table keeps its header.
TEST(ChannelNamesTest, TheGuardAndTheHeaderNameTheChannels)
{
    std::array<QString, ServoCount> names;
    EXPECT_EQ(ServoGuard::channelNames(0b101u, names), QStringLiteral("A, C"));
    names[0] = QStringLiteral("lewe ramię");
    // Written as it stands, this name would close the header's comment early; the encoder turns
    // its star into an underscore, as the expected lines show.
    names[3] = QStringLiteral("zła */ nazwa");
    // The mask 0b101 picks A and C: A gains its name, C has none to add, and D's name stays out
    // because its bit is not set.
    EXPECT_EQ(ServoGuard::channelNames(0b101u, names), QStringLiteral("A · lewe ramię, C"));

    const StepTable table = tableOf({ { 10, 2 } });
    const QByteArray plain = FirmwareHeader::encode(table, 2, QStringLiteral("taniec"));
    EXPECT_EQ(FirmwareHeader::encode(table, 2, QStringLiteral("taniec"), {}, {}), plain);
    const QByteArray named = FirmwareHeader::encode(table, 2, QStringLiteral("taniec"), {}, names);
    const QByteArray lines = QStringLiteral(" * Channel A: lewe ramię\n * Channel D: zła _/ nazwa\n").toUtf8();
    QByteArray expected = plain;
    // The channel lines go before the first empty comment line, and only for the named A and D.
    // Building the expected bytes from the plain header proves that nothing else in it changes.
    expected.insert(plain.indexOf(" *\n"), lines);
    EXPECT_EQ(named, expected);

    SequenceExport::Source source { table, QStringLiteral("taniec"), {}, names };
    EXPECT_EQ(SequenceExport::firmwareHeader(source), named);
    // The 26 bytes are the whole first line up to its carriage return: 5 for the step column, 16
    // for eight letters with their semicolons, 4 for the time and 1 for the return. The letters
    // stay bare although the source carries names.
    EXPECT_EQ(SequenceExport::stepsCsv(source).left(26), QByteArray("krok;A;B;C;D;E;F;G;H;czas\r"));
}

} // namespace
