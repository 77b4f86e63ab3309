// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/Rehearsal.h"
#include "editor/PlaybackControl.h"
#include "editor/SequenceDocument.h"
#include "editor/SequenceEditor.h"
#include "model/ErrorSink.h"
#include "model/RunError.h"
#include "support/ErrorRecorder.h"
#include "support/SequenceFixtures.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A sequence with a slow move, a jump (time 1), a move after the jump, a
// step of time 0 (the playback shows an error and goes on) and a last move.
StepTable walk()
{
    return sequenceOf({
        { { 100, 100, 100, 100, 100, 100, 100, 100 }, 0 },
        { { 120, 90, 100, 130, 100, 100, 100, 100 }, 2 },
        { { 300, 10, 511, 0, 100, 100, 100, 100 }, 1 },
        { { 280, 40, 480, 30, 120, 100, 90, 110 }, 3 },
        { { 250, 40, 480, 30, 120, 100, 90, 110 }, 0 },
        { { 200, 60, 450, 60, 110, 100, 95, 105 }, 2 },
    });
}

class RehearsalTest : public ::testing::Test {
protected:
    RehearsalTest()
    {
        editor.FormCreate();
        QObject::connect(
            &rehearsal, &Rehearsal::poseSent, [this](const ServoPositions& pose) { sent.push_back(pose); });
    }

    // What "START" and "start" send, tick by tick to "Koniec", each pose
    // within the guard's default limits (0..511): the reference. The move
    // after a jump below leaves them, as a file's values can.
    std::vector<ServoPositions> wholePlayback()
    {
        ErrorRecorder errors;
        try {
            playback.START();
        } catch (const RunError& error) {
            ErrorSink::report(QString::fromUtf8(error.what()));
        }
        playback.Button1Click();
        std::vector<ServoPositions> poses;
        while (playback.Timer1.Enabled()) {
            playback.Timer1.OnTimer();
            poses.push_back(ServoGuard().clamp(playback.state().PlayPos));
        }
        return poses;
    }

    // Ticks the rehearsal until it stops (bounded: a loop never stops).
    void tickUntilStopped(int most = 100000)
    {
        for (int i = 0; i < most && rehearsal.timer().Enabled(); ++i)
            rehearsal.timer().OnTimer();
    }
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            rehearsal.timer().OnTimer();
    }

    // The tick of the whole run where the move into `step` begins (from 1).
    std::int64_t firstTickOfMoveInto(int step) { return rehearsal.run().moveInto(step)->start + 1; }

    CommandFrame frame;

    FrameComposer composer { frame };
    SequenceDocument document;
    SequenceEditor editor { composer, document };
    PlaybackControl playback { editor, composer };
    Rehearsal rehearsal { editor, composer, playback };
    std::vector<ServoPositions> sent;
};

// From every step, at every speed: the poses of the whole playback from the
// first tick of the move into the next step, and nothing else.
TEST_F(RehearsalTest, PlaysTheWholeRunsPosesFromTheMoveIntoTheNextStep)
{
    loadTable(editor, walk());
    const std::vector<ServoPositions> whole = wholePlayback();
    ASSERT_FALSE(whole.empty());

    ErrorRecorder errors;
    for (int speed : Rehearsal::Speeds) {
        rehearsal.setSpeed(speed);
        for (int k = 0; k < editor.LastStep(); ++k) {
            SCOPED_TRACE(testing::Message() << "speed " << speed << " % from step " << k);
            frame.OutFrame.clear(); // the robot got nothing yet: no ramp
            sent.clear();
            ASSERT_TRUE(rehearsal.playFrom(k));
            EXPECT_TRUE(rehearsal.isRunning());
            EXPECT_EQ(rehearsal.timer().Interval(), 50 * 100 / speed);
            tickUntilStopped();
            EXPECT_FALSE(rehearsal.isRunning());
            const auto first = static_cast<std::size_t>(firstTickOfMoveInto(k + 1) - 1);
            EXPECT_EQ(
                sent, std::vector<ServoPositions>(whole.begin() + static_cast<std::ptrdiff_t>(first), whole.end()));
            EXPECT_EQ(rehearsal.playhead(), static_cast<std::int64_t>(whole.size()));
        }
    }
    // From the last step no move follows: nothing to play.
    EXPECT_FALSE(rehearsal.playFrom(editor.LastStep()));
    EXPECT_FALSE(rehearsal.isRunning());
}

// The loop plays the moves into first + 1 .. last again and again; its return
// to the first pose is a ramp of the largest change per tick.
TEST_F(RehearsalTest, LoopsTheChosenMovesAndRampsItsReturn)
{
    loadTable(editor, walk());
    const std::vector<ServoPositions> whole = wholePlayback();
    const auto from = static_cast<std::ptrdiff_t>(firstTickOfMoveInto(3) - 1);
    const Trajectory::Move last = *rehearsal.run().moveInto(4);
    const auto to = static_cast<std::ptrdiff_t>(last.start + last.ticks);
    const std::vector<ServoPositions> once(whole.begin() + from, whole.begin() + to);

    frame.OutFrame.clear();
    ASSERT_TRUE(rehearsal.playLoop(2, 4));
    ticks(static_cast<int>(once.size()));
    EXPECT_EQ(sent, once);

    // From the end of step 4 back to the first pose of the move into step 3:
    // channel D from 30 to 511, 32 a tick, every channel on its way at once.
    std::vector<ServoPositions> ramp;
    for (ServoPositions pose = once.back(); !ServoGuard().withinOneTick(pose, once.front());) {
        pose = ServoGuard().rampStep(pose, once.front());
        ramp.push_back(pose);
    }
    ASSERT_EQ(ramp.size(), 15u);
    EXPECT_EQ(ramp.front()[3], 30 + 32);
    std::vector<ServoPositions> again = ramp;
    again.insert(again.end(), once.begin(), once.end());
    sent.clear();
    ticks(static_cast<int>(again.size()));
    EXPECT_EQ(sent, again); // ramped, then round again exactly
    EXPECT_EQ(editor.text(EditorText::Status), Rehearsal::RampText.arg(32));
    EXPECT_TRUE(rehearsal.isRunning());

    rehearsal.stop();
    EXPECT_FALSE(rehearsal.isRunning());
    EXPECT_FALSE(rehearsal.timer().Enabled());
}

// The guard: a start far from what the robot holds is ramped; poses beyond a
// channel's limits are clamped, and the status bar says so.
struct GuardCase {
    const char* name;
    ServoPositions held; // what the frame carries before the rehearsal
    int maxChange;
    int minimumOfB;
    int maximumOfB;
    std::vector<ServoPositions> expected; // the first poses sent
};

class RehearsalGuard : public RehearsalTest, public ::testing::WithParamInterface<GuardCase> { };

TEST_P(RehearsalGuard, RampsAndClamps)
{
    // Step 1 is a jump to A 300, B 10.
    loadTable(editor, sequenceOf({ { { 0, 0, 0, 0, 0, 0, 0, 0 }, 0 }, { { 300, 10, 0, 0, 0, 0, 0, 0 }, 1 } }));
    ServoLimits limits;
    limits.maxChange = GetParam().maxChange;
    limits.minimum[1] = GetParam().minimumOfB;
    limits.maximum[1] = GetParam().maximumOfB;
    rehearsal.setLimits(limits);
    EncodeFrame(frame, GetParam().held, 0);

    ASSERT_TRUE(rehearsal.playFrom(0));
    ticks(static_cast<int>(GetParam().expected.size()));
    EXPECT_EQ(sent, GetParam().expected);
}

ServoPositions a(int positionA, int positionB = 0)
{
    return { static_cast<std::uint16_t>(positionA), static_cast<std::uint16_t>(positionB), 0, 0, 0, 0, 0, 0 };
}

INSTANTIATE_TEST_SUITE_P(Cases, RehearsalGuard,
    ::testing::Values(GuardCase { "NextToTheStartNoRamp", a(300, 10), 32, 0, 511, { a(300, 10), a(300, 10) } },
        GuardCase { "OneChangeAwayNoRamp", a(268, 10), 32, 0, 511, { a(300, 10), a(300, 10) } },
        GuardCase {
            "FarRampedAtTheLargestChange", a(200, 10), 32, 0, 511, { a(232, 10), a(264, 10), a(296, 10), a(300, 10) } },
        GuardCase { "EveryChannelAtMostTheChange", a(250, 100), 40, 0, 511, { a(290, 60), a(300, 20), a(300, 10) } },
        GuardCase { "ClampedIntoTheLimits", a(300, 20), 32, 20, 511, { a(300, 20), a(300, 20) } },
        // Held outside the limits: the first pose is clamped into them at once.
        GuardCase { "RampedToTheClampedPose", a(300, 100), 32, 50, 60, { a(300, 60), a(300, 50), a(300, 50) } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RehearsalTest, ClampingIsShownInTheStatusBar)
{
    loadTable(editor, sequenceOf({ { { 0, 0, 0, 0, 0, 0, 0, 0 }, 0 }, { { 300, 600, 0, 0, 0, 0, 0, 0 }, 1 } }));
    frame.OutFrame.clear();
    ASSERT_TRUE(rehearsal.playFrom(0));
    ticks(1);
    EXPECT_EQ(sent.at(0)[1], 511);
    EXPECT_EQ(editor.text(EditorText::Status), Rehearsal::ClampText.arg("B"));

    // A channel the profile names is named so.
    rehearsal.stop();
    std::array<QString, ServoCount> names;
    names[1] = QStringLiteral("prawe ramię");
    rehearsal.setChannelNames(names);
    ASSERT_TRUE(rehearsal.playFrom(0));
    ticks(1);
    EXPECT_EQ(editor.text(EditorText::Status), Rehearsal::ClampText.arg(QStringLiteral("B · prawe ramię")));
}

// Scrubbing: the frame carries the pose of the tick under the playhead at
// once; a jump further than the largest change is ramped at 50 ms a tick.
TEST_F(RehearsalTest, ScrubSendsThePoseOfTheTickUnderTheMarker)
{
    loadTable(editor, walk());
    Trajectory& run = rehearsal.run();
    frame.OutFrame.clear();
    for (std::int64_t tick : { std::int64_t { 1 }, std::int64_t { 2 }, std::int64_t { 3 }, std::int64_t { 3 } }) {
        rehearsal.scrubTo(tick);
        EXPECT_EQ(FramePositions(frame.OutFrame), run.poseAt(tick)) << tick;
        EXPECT_EQ(rehearsal.playhead(), tick);
    }
    EXPECT_EQ(composer.heldBy(), FrameSource::Rehearsal); // the sliders wait while the marker is held
    editor.ScrollBar3.setPosition(7);
    EXPECT_EQ(FramePositions(frame.OutFrame), run.poseAt(3));

    // Into the jump to A 300: ramped from A ~120.
    const std::int64_t jump = firstTickOfMoveInto(2);
    sent.clear();
    rehearsal.scrubTo(jump);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(rehearsal.timer().Enabled());
    EXPECT_EQ(rehearsal.timer().Interval(), 50);
    rehearsal.endScrub(); // let go during the ramp: it still arrives
    tickUntilStopped(100);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), run.poseAt(jump));
    EXPECT_FALSE(composer.heldBy().has_value());
    editor.ScrollBar3.setPosition(8);
    EXPECT_EQ(FramePositions(frame.OutFrame)->at(0), 8);
}

TEST_F(RehearsalTest, StepsByTickWhileStopped)
{
    loadTable(editor, walk());
    Trajectory& run = rehearsal.run();
    frame.OutFrame.clear();
    rehearsal.stepTicks(1);
    EXPECT_EQ(rehearsal.playhead(), 1);
    rehearsal.stepTicks(1);
    EXPECT_EQ(rehearsal.playhead(), 2);
    EXPECT_EQ(FramePositions(frame.OutFrame), run.poseAt(2));
    rehearsal.stepTicks(-5);
    EXPECT_EQ(rehearsal.playhead(), 1);
    rehearsal.stepTicks(1000000);
    EXPECT_EQ(rehearsal.playhead(), run.tickCount());
}

// A step on or back lands on the tick where that step's pose is reached:
// the last tick of a move, the first of a jump (its last already sends the
// next pose), the one tick of a move whose time fails. So every press of
// Ctrl+. shows the next step's own pose, and Ctrl+, the same ticks back.
TEST_F(RehearsalTest, StepsByStepLandWhereEachStepsPoseIsReached)
{
    loadTable(editor, walk());
    Trajectory& run = rehearsal.run();
    const auto poseOf = [this](int step) {
        ServoPositions pose {};
        const TStep& record = editor.step(step);
        std::copy(std::begin(record.Servo), std::end(record.Servo), pose.begin());
        return pose;
    };
    std::vector<std::int64_t> keys;
    for (int index = 0; index < run.moveCount(); ++index) {
        rehearsal.stepMoves(1);
        ASSERT_TRUE(rehearsal.playhead());
        const Trajectory::Move move = run.move(index);
        EXPECT_EQ(run.poseAt(*rehearsal.playhead()), poseOf(move.step)) << "into step " << move.step;
        EXPECT_EQ(rehearsal.stepAtPlayhead(), move.step);
        EXPECT_GT(*rehearsal.playhead(), move.start);
        EXPECT_LE(*rehearsal.playhead(), move.start + move.ticks);
        keys.push_back(*rehearsal.playhead());
    }
    EXPECT_EQ(keys.at(0), run.move(0).ticks) << "a move reaches its pose on its last tick";
    EXPECT_EQ(keys.at(1), run.move(1).start + 1) << "a jump on its first";
    rehearsal.stepMoves(1);
    EXPECT_EQ(rehearsal.playhead(), keys.back()) << "the last step stays";
    for (std::size_t k = keys.size() - 1; k-- > 0;) {
        rehearsal.stepMoves(-1);
        EXPECT_EQ(rehearsal.playhead(), keys[k]);
    }
    rehearsal.stepMoves(-1);
    EXPECT_EQ(rehearsal.playhead(), keys.front()) << "step 0's pose is never sent: the first step stays";

    // Between two key ticks: on goes to the next, back to the one before.
    rehearsal.stepMoves(1);
    rehearsal.stepTicks(2); // into the jump, past its key tick
    rehearsal.stepMoves(-1);
    EXPECT_EQ(rehearsal.playhead(), keys[1]);
    rehearsal.stepTicks(-2); // the move before the jump, short of its pose
    rehearsal.stepMoves(1);
    EXPECT_EQ(rehearsal.playhead(), keys[0]);

    tickUntilStopped(100); // a ramp where the step is a jump away
    EXPECT_EQ(FramePositions(frame.OutFrame), ServoGuard().clamp(run.poseAt(keys[0])));
    EXPECT_FALSE(composer.heldBy().has_value());
}

// A file's step time can make a move of two thousand million ticks: a step
// on lands on its last tick without playing through it.
TEST_F(RehearsalTest, AStepOnOverAMoveOfAFilesHugeTimeLandsOnItsLastTick)
{
    loadTable(
        editor, sequenceOf({ { { 100, 0, 0, 0, 0, 0, 0, 0 }, 0 }, { { 300, 0, 0, 0, 0, 0, 0, 0 }, 100'000'000 } }));
    Trajectory& run = rehearsal.run();
    ASSERT_EQ(run.moveCount(), 1);
    rehearsal.stepMoves(1);
    EXPECT_EQ(rehearsal.playhead(), run.tickCount());
    EXPECT_EQ(run.poseAt(*rehearsal.playhead())[0], 300);
}

// The playback window's playback and a rehearsal never run at once; the
// sliders do not write while a rehearsal holds the frame.
TEST_F(RehearsalTest, NeverRunsBesideThePlaybackWindowsPlayback)
{
    loadTable(editor, walk());
    playback.START();
    playback.Button1Click();
    EXPECT_FALSE(rehearsal.playFrom(0));
    playback.Button2Click();
    ASSERT_TRUE(rehearsal.playFrom(0));
    ticks(1);
    const QByteArray held = frame.OutFrame;
    editor.ScrollBar3.setPosition(5);
    EXPECT_EQ(frame.OutFrame, held);
    rehearsal.stop();
    editor.ScrollBar3.setPosition(6);
    EXPECT_EQ(FramePositions(frame.OutFrame)->at(0), 6);
}

TEST_F(RehearsalTest, LimitsAreKeptAndUntrustedValuesFallBack)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath("kinetar.ini"), QSettings::IniFormat);
    ServoLimits limits;
    limits.minimum[2] = 80;
    limits.maximum[2] = 400;
    limits.maxChange = 12;
    limits.save(settings);
    EXPECT_EQ(ServoLimits::load(settings), limits);

    settings.setValue("servoGuard/minimumA", "abc");
    settings.setValue("servoGuard/minimumB", 300);
    settings.setValue("servoGuard/maximumB", 200); // minimum above maximum
    settings.setValue("servoGuard/maximumD", 70000);
    settings.setValue("servoGuard/maxChange", 0);
    const ServoLimits read = ServoLimits::load(settings);
    const ServoLimits defaults;
    EXPECT_EQ(read.minimum[0], 0);
    EXPECT_EQ(read.minimum[1], 0);
    EXPECT_EQ(read.maximum[1], 511);
    EXPECT_EQ(read.minimum[2], 80);
    EXPECT_EQ(read.maximum[3], 511);
    EXPECT_EQ(read.maxChange, defaults.maxChange);
}

} // namespace
