// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SequenceRun.h"
#include "editor/SequenceExport.h"
#include "editor/SequenceExporter.h"
#include "editor/Transport.h"
#include "playback/Trajectory.h"
#include "support/ErrorRecorder.h"
#include "support/ProgramFixture.h"
#include "support/SequenceFixtures.h"
#include "ui/mainwindow/robot.h"
#include "ui/sequenceview/SequenceChart.h"
#include "ui/sequenceview/SequenceView.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SequenceRunTest : public ProgramFixture {
protected:
    SequenceRunTest() { loadTable(editor, tableOf({ { 100, 2 }, { 300, 1 }, { 200, 3 }, { 50, 4 } })); }

    SequenceView& view = windows.sequenceView;
    Trajectory& run = core.run.trajectory();
};

// The view's curves and list, the rehearsal and the export read the one run
// of the program; an edit has it worked out again once, whoever reads it.
TEST_F(SequenceRunTest, OneRunReadByTheViewTheRehearsalAndTheExport)
{
    openSequenceView();
    EXPECT_EQ(view.trajectory(), &run);
    EXPECT_EQ(&core.rehearsal.run(), &run);
    run.tickCount();
    const std::int64_t updates = run.updatesRun();

    TStep slower = editor.step(2);
    slower.Time = 7;
    core.history.listCommand(
        QStringLiteral("Zapisz suwaki w kroku"), [&](SequenceDocument& d) { return d.replaceStep(2, slower); });
    QTest::qWait(50); // the view draws and lists the new run
    ASSERT_TRUE(core.rehearsal.playFrom(1));
    core.rehearsal.stop();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("przebieg.csv"));
    ErrorRecorder errors;
    SequenceExporter exporter(editor, &core.run);
    QSignalSpy finished(&exporter, &SequenceExporter::finished);
    exporter.start({ file, SequenceExport::Format::Trajectory });
    ASSERT_TRUE(finished.wait(60'000));
    ASSERT_TRUE(finished.front().front().toBool()) << errors.messages().join(u'\n').toStdString();

    EXPECT_EQ(run.updatesRun(), updates + 1) << "worked out once for the view, the list, the rehearsal and the export";
    Trajectory fresh(editor.table());
    EXPECT_EQ(run.tickCount(), fresh.tickCount());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().count('\n'), run.tickCount() + 1) << "a row a tick of the run, under the header";
}

// The playhead has one writer: the playback window's ticks and the
// rehearsal's steps and scrubs all move the transport, and the curves' line
// and the rehearsal's playhead are where it stands.
TEST_F(SequenceRunTest, ThePlaybackAndTheRehearsalMoveOneTransport)
{
    openSequenceView();
    Transport& transport = core.transport;
    main.Button4Click(); // "START"
    core.playback.Button1Click(); // "start"
    EXPECT_TRUE(transport.isPlaying());
    EXPECT_TRUE(transport.followsOutsideClock());
    for (int tick = 0; tick < 7; ++tick)
        core.playback.Timer1.OnTimer();
    core.playback.Button2Click(); // "stop"
    EXPECT_FALSE(transport.isPlaying());
    EXPECT_EQ(transport.position(), 7);
    EXPECT_EQ(view.chart->playhead(), 7);
    EXPECT_EQ(core.rehearsal.playhead(), 7);

    core.rehearsal.stepTicks(1); // "." goes on from where the playback stopped
    EXPECT_EQ(transport.position(), 8);
    EXPECT_EQ(view.chart->playhead(), 8);
    EXPECT_EQ(FramePositions(core.frame.OutFrame), run.poseAt(8));
    core.rehearsal.scrubTo(30);
    core.rehearsal.endScrub();
    EXPECT_EQ(transport.position(), 30);
    EXPECT_EQ(view.chart->playhead(), 30);
    EXPECT_FALSE(transport.isPlaying()) << "a scrub is a seek: nothing plays";
}

} // namespace
