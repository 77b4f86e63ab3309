// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/Trajectory.h"

#include "editor/PlaybackControl.h"
#include "editor/SequenceDocument.h"
#include "editor/SequenceEditor.h"
#include "model/ErrorSink.h"
#include "model/RunError.h"
#include "support/ErrorRecorder.h"
#include "support/SequenceFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Both ends are included: on a run of 40 ticks, 39 to 1000 gives the poses of ticks 39 and 40.
std::vector<ServoPositions> posesOf(Trajectory& trajectory, std::int64_t first, std::int64_t last)
{
    std::vector<ServoPositions> poses;
    trajectory.forEachPose(first, last, [&](std::int64_t, const ServoPositions& pose) { poses.push_back(pose); });
    return poses;
}

// Finds each channel's lowest and highest value by looking at every pose, as the plain answer that
// Trajectory::extremes() is held against. It starts from the first pose, so poses must not be
// empty.
Trajectory::Extremes extremesOf(const std::vector<ServoPositions>& poses)
{
    Trajectory::Extremes range { poses.front(), poses.front() };
    for (const ServoPositions& pose : poses)
        for (std::size_t k = 0; k < pose.size(); ++k) {
            range.lowest[k] = std::min(range.lowest[k], pose[k]);
            range.highest[k] = std::max(range.highest[k], pose[k]);
        }
    return range;
}

std::string describe(const ServoPositions& pose)
{
    std::string text;
    for (std::uint16_t position : pose)
        text += std::to_string(position) + " ";
    return text;
}

// The most engine ticks an update plays for some moves: each is played
// tick by tick up to the stride, then its last two ticks, and the run's end
// is one more tick.
constexpr std::int64_t ticksToRun(std::int64_t moves)
{
    return moves * (Trajectory::StrideAfterTicks + 2) + 1;
}

// -2^31 x 10 is -5 x 2^32, whose low 32 bits are all 0, so this non-zero time yields a tick count
// of zero.
constexpr std::int32_t TopBitTime = std::numeric_limits<std::int32_t>::min(); // x 10 wraps to 0

// The trajectory hears of every change of the sequence, as the view's does.
void follow(Trajectory& trajectory, StepSequence& sequence)
{
    QObject::connect(
        &sequence, &StepSequence::changed, [&](const SequenceChange& change) { change.passRowsTo(trajectory); });
}

// One edit of the list, chosen at random: an insert of one to three steps
// (where `roomToInsert`), a removal, a move, a new LastStep up to
// `mostLastStep` or a step written anew.
template <typename Uniform, typename RandomStep>
void editRowsAtRandom(
    StepSequence& sequence, Uniform& uniform, RandomStep& randomStep, bool roomToInsert, int mostLastStep)
{
    const int kind = uniform(0, 5);
    if (kind == 0 && roomToInsert) {
        std::vector<TStep> added(static_cast<std::size_t>(uniform(1, 3)));
        for (TStep& step : added)
            step = randomStep();
        sequence.insertSteps(uniform(0, sequence.rowCount()), added);
    } else if (kind == 1 && sequence.rowCount() > 2) {
        const int first = uniform(0, sequence.rowCount() - 2);
        sequence.removeSteps(first, uniform(1, std::min(3, sequence.rowCount() - first - 1)));
    } else if (kind == 2 && sequence.rowCount() > 1) {
        sequence.moveStep(uniform(0, sequence.rowCount() - 1), uniform(0, sequence.rowCount() - 1));
    } else if (kind == 3) {
        sequence.setLastStep(uniform(0, mostLastStep));
    } else {
        sequence.setStep(uniform(0, std::max(sequence.rowCount() - 1, 0)), randomStep());
    }
}

// --- The view's data are what playback sends --------------------------------

struct PlayedCase {
    const char* name;
    StepTable table;
    // Set on ScrollBar11 and used again when the expected frame is encoded. The trajectory is not
    // told of it: it changes the frame, not the pose.
    int trim;
};

void PrintTo(const PlayedCase& played, std::ostream* out)
{
    *out << played.name;
}

class TrajectoryMatchesPlayback : public ::testing::TestWithParam<PlayedCase> { };

// A real playback over the editor, ticked as its timer ticks it, against the
// trajectory: the same pose (PlayPos) and the same frame on every tick, the
// same step label, the same failures, the same end.
TEST_P(TrajectoryMatchesPlayback, TickByTick)
{
    CommandFrame frame;
    FrameComposer composer { frame };
    SequenceDocument document;
    SequenceEditor editor { composer, document };
    PlaybackControl playback { editor, composer };
    editor.FormCreate();
    loadTable(editor, GetParam().table);
    editor.ScrollBar11.setPosition(GetParam().trim);
    Trajectory trajectory(editor.table());

    ErrorRecorder errors;
    try {
        playback.START();
    } catch (const RunError& error) {
        // The error box of "START"; "start" goes on from the state the set-up left.
        ErrorSink::report(QString::fromUtf8(error.what()));
    }
    playback.Button1Click();

    std::vector<ServoPositions> played;
    while (playback.Timer1.Enabled()) {
        playback.Timer1.OnTimer();
        played.push_back(playback.state().PlayPos);
        const auto tick = static_cast<std::int64_t>(played.size());
        ASSERT_LE(tick, trajectory.tickCount());

        const ServoPositions pose = trajectory.poseAt(tick);
        ASSERT_EQ(pose, playback.state().PlayPos) << "tick " << tick;
        CommandFrame ours;
        EncodeFrame(ours, pose, editor.ScrollBar11.Position());
        ASSERT_EQ(ours.OutFrame, frame.OutFrame) << "tick " << tick;
        if (playback.stepText() != PlaybackControl::EndText) {
            ASSERT_EQ(QString::number(trajectory.move(trajectory.moveAt(tick)).step), playback.stepText());
        }
    }
    EXPECT_EQ(static_cast<std::int64_t>(played.size()), trajectory.tickCount());
    EXPECT_EQ(posesOf(trajectory, 1, trajectory.tickCount()), played);
    EXPECT_EQ(trajectory.extremes(1, trajectory.tickCount()), extremesOf(played));

    QStringList texts;
    for (const Trajectory::Failure& failure : trajectory.failures())
        texts << QString::fromStdString(failure.text);
    EXPECT_EQ(texts, errors.messages());
}

const ServoPositions Zero {};

// sequenceOf() lists step 0, the pose the run starts from, first: in ZeroFirstStep the second
// entry is the target of the first move. tableOf() begins with step 1.
INSTANTIATE_TEST_SUITE_P(Sequences, TrajectoryMatchesPlayback,
    ::testing::Values(
        PlayedCase { "MovesOfEveryChannel",
            sequenceOf({
                { { 10, 20, 30, 40, 50, 60, 70, 500 }, 0 },
                { { 100, 0, 511, 40, 7, 300, 71, 0 }, 2 },
                { { 0, 511, 30, 400, 8, 301, 0, 250 }, 3 },
                { { 200, 200, 200, 200, 200, 200, 200, 200 }, 255 },
            }),
            0 },
        // A jump as step 1 leaves the increments of a fresh state (zero) to
        // the move after it; a later jump leaves those of its own move.
        PlayedCase { "JumpsAndMovesAfterThem",
            sequenceOf({
                { { 40, 0, 0, 0, 0, 0, 0, 9 }, 5 },
                { { 100, 1, 2, 3, 4, 5, 6, 7 }, 1 },
                { { 300, 0, 0, 0, 0, 0, 0, 0 }, 5 },
                { { 0, 50, 0, 0, 0, 0, 0, 0 }, 2 },
                { { 200, 0, 90, 0, 0, 0, 0, 0 }, 1 },
                { { 50, 0, 0, 511, 0, 0, 0, 0 }, 9 },
                { { 60, 0, 0, 0, 0, 0, 0, 0 }, 1 },
                { { 70, 0, 0, 0, 0, 0, 0, 0 }, 1 },
                { { 0, 0, 0, 0, 0, 0, 0, 100 }, 3 },
            }),
            -5 },
        // Positions a file may hold, a negative time, a time far above the
        // slider's (a move longer than the tick-by-tick stretch) and a move
        // after a jump whose borrowed increments carry it past 65535.
        PlayedCase { "BeyondTheSliders",
            sequenceOf({
                { { 600, 65535, 0, 0, 0, 0, 0, 0 }, -1 },
                { { 0, 0, 1000, 0, 0, 0, 0, 0 }, 300 },
                { { 65535, 0, 0, 0, 0, 0, 0, 0 }, 1 },
                { { 1000, 7, 0, 0, 0, 0, 0, 0 }, 4 },
                { { 512, 0, 0, 0, 0, 0, 0, 0 }, -7 },
                { { 0, 40000, 0, 0, 0, 0, 0, 0 }, 1000 },
            }),
            3 },
        // Time 0 after a move fails; after a jump it does not; a time whose
        // tick count wraps to 0 fails as 0 / 0 when channel A stays put.
        PlayedCase { "ZeroTimes",
            sequenceOf({
                { Zero, 0 },
                { { 100 }, 2 },
                { { 7 }, 0 },
                { { 9 }, 1 },
                { { 30 }, 0 },
                { { 50 }, 2 },
                { { 50, 1 }, TopBitTime },
                { { 80 }, 2 },
            }),
            0 },
        PlayedCase { "ZeroFirstStep", sequenceOf({ { Zero, 0 }, { { 100 }, 0 }, { { 50 }, 2 } }), 0 },
        PlayedCase { "ResetLeavesOneMove",
            [] {
                // Steps 2 and 3 stay filled, but with LastStep back at 1 the run is the move into
                // step 1 alone: 2 x 20 = 40 ticks.
                StepTable table = tableOf({ { 100, 2 }, { 0, 2 }, { 300, 1 } });
                table.LastStep = 1;
                return table;
            }(),
            0 }),
    [](const ::testing::TestParamInfo<PlayedCase>& info) { return std::string(info.param.name); });

// --- Step lengths and starts as the engine counts them -----------------------

struct TimingCase {
    const char* name;
    StepTable table;
    std::vector<std::int64_t> ticks; // of the moves into steps 1, 2, ...
    std::vector<Trajectory::Failure> failures;
};

void PrintTo(const TimingCase& timing, std::ostream* out)
{
    *out << timing.name;
}

class TrajectoryTiming : public ::testing::TestWithParam<TimingCase> { };

TEST_P(TrajectoryTiming, MovesLastAsTheEngineCountsThem)
{
    const StepTable& table = GetParam().table;
    Trajectory trajectory(table);
    std::vector<std::int64_t> ticks;
    // Moves lie end to end: a move starts at the sum of the lengths before it, so lengths 60 and
    // 30 put the third at 90.
    std::int64_t start = 0;
    for (int index = 0; index < trajectory.moveCount(); ++index) {
        const Trajectory::Move move = trajectory.move(index);
        EXPECT_EQ(move.step, index + 1);
        EXPECT_EQ(move.start, start);
        EXPECT_EQ(trajectory.moveInto(move.step), move);
        ticks.push_back(move.ticks);
        start += move.ticks;
    }
    EXPECT_EQ(ticks, GetParam().ticks);
    EXPECT_EQ(trajectory.tickCount(), start);
    // A tick lasts 50 ms: 60 ticks are 3 seconds.
    EXPECT_DOUBLE_EQ(trajectory.seconds(), static_cast<double>(start) * 0.05);
    EXPECT_EQ(trajectory.failures(), GetParam().failures);
    // Only steps 1 to LastStep have a move into them; step 0 is where the run begins.
    EXPECT_FALSE(trajectory.moveInto(0));
    EXPECT_FALSE(trajectory.moveInto(table.LastStep + 1));
}

const std::string DivisionByZero = "Floating point division by zero";

// The first move lasts time x 20 ticks, a move after a move time x 10. After a jump (time 1) the
// next move lasts 20 ticks for each time tried here: 0, 1 and 7. A zero or negative time after a
// move lasts one tick, and zero also fails.
INSTANTIATE_TEST_SUITE_P(Steps, TrajectoryTiming,
    ::testing::Values(TimingCase { "FirstMoveTimeTimesTwenty", tableOf({ { 100, 3 } }), { 60 }, {} },
        TimingCase { "MoveAfterMoveTimeTimesTen", tableOf({ { 100, 3 }, { 0, 3 }, { 9, 255 } }), { 60, 30, 2550 }, {} },
        TimingCase { "JumpFirstTwenty", tableOf({ { 100, 1 } }), { 20 }, {} },
        TimingCase { "JumpAfterMoveTen", tableOf({ { 100, 2 }, { 0, 1 } }), { 40, 10 }, {} },
        TimingCase { "JumpAfterJumpTwenty", tableOf({ { 100, 1 }, { 0, 1 } }), { 20, 20 }, {} },
        TimingCase { "MoveAfterJumpTwenty", tableOf({ { 100, 1 }, { 0, 7 }, { 5, 255 } }), { 20, 20, 2550 }, {} },
        TimingCase { "ZeroAfterJumpTwentyWithoutFailing", tableOf({ { 100, 1 }, { 0, 0 } }), { 20, 20 }, {} },
        TimingCase { "ZeroAfterMoveFailsAndLastsOneTick", tableOf({ { 100, 2 }, { 0, 0 }, { 50, 2 } }), { 40, 1, 20 },
            { { 40, 2, DivisionByZero } } },
        TimingCase {
            "ZeroFirstFailsAtTheSetUp", tableOf({ { 100, 0 }, { 0, 2 } }), { 1, 20 }, { { 0, 1, DivisionByZero } } },
        TimingCase { "NegativeTimeLastsOneTick", tableOf({ { 100, 2 }, { 0, -3 } }), { 40, 1 }, {} },
        TimingCase { "FileTimeAboveTheSlider", tableOf({ { 100, 1000 }, { 0, 1000 } }), { 20000, 10000 }, {} }),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

// --- Empty and short runs -------------------------------------------------------

TEST(TrajectoryEnds, LastStepZeroIsAnEmptyRunEvenWithAFailingFirstStep)
{
    // With time 0 the set-up would fail as in ZeroFirstFailsAtTheSetUp, but LastStep 0 keeps it
    // from running.
    StepTable table = tableOf({ { 100, 0 } });
    table.LastStep = 0;
    Trajectory trajectory(table);
    EXPECT_EQ(trajectory.tickCount(), 0);
    EXPECT_EQ(trajectory.seconds(), 0.0);
    EXPECT_EQ(trajectory.moveCount(), 0);
    EXPECT_TRUE(trajectory.failures().empty());
    // Questions about ticks are allowed on an empty run and give zero positions or no poses.
    EXPECT_EQ(trajectory.poseAt(1), ServoPositions {});
    EXPECT_EQ(trajectory.extremes(1, 100), Trajectory::Extremes {});
    EXPECT_TRUE(posesOf(trajectory, 1, 10).empty());
}

// "START" runs the set-up for any LastStep but 0; the end test comes only
// when a move is finished, so a LastStep below 0 plays the move into step 1.
TEST(TrajectoryEnds, NegativeLastStepPlaysTheFirstMove)
{
    StepTable table = tableOf({ { 100, 2 }, { 0, 2 } });
    table.LastStep = -1;
    Trajectory trajectory(table);
    EXPECT_EQ(trajectory.tickCount(), 40);
    EXPECT_EQ(trajectory.poseAt(40)[0], 100);
}

// Past the ends, ticks are clamped into the run.
TEST(TrajectoryEnds, TicksOutsideTheRunAreClamped)
{
    const StepTable table = tableOf({ { 100, 2 } });
    Trajectory trajectory(table);
    // Ticks below 1 count as tick 1: from 0 to 100 in 40 ticks the first pose is 100 / 40 = 2.5,
    // cut to 2.
    EXPECT_EQ(trajectory.poseAt(0)[0], 2);
    EXPECT_EQ(trajectory.poseAt(-5)[0], 2);
    EXPECT_EQ(trajectory.poseAt(1000)[0], 100);
    EXPECT_EQ(trajectory.moveAt(1000), 0);
    EXPECT_EQ(posesOf(trajectory, 39, 1000).size(), 2u);
}

// --- Updates ------------------------------------------------------------------------

// Random tables with jumps, zero, negative and long times, edited at random;
// after every edit the updated trajectory equals one made afresh, and the
// extremes of any stretch, alone or among adjacent ones, equal those of its
// ticks.
TEST(TrajectoryUpdate, AfterRandomEditsEqualsAFreshRun)
{
    std::mt19937 random(20240611);
    const auto uniform = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto randomStep = [&] {
        TStep step {};
        for (std::uint16_t& position : step.Servo)
            position = static_cast<std::uint16_t>(uniform(0, 9) == 0 ? uniform(0, 65535) : uniform(0, 511));
        // Mostly short moves and jumps; now and then a time only a file brings.
        const int kind = uniform(0, 19);
        if (kind < 6)
            step.Time = 1;
        else if (kind == 6)
            step.Time = 0;
        else if (kind == 7)
            step.Time = -uniform(1, 3);
        else if (kind == 8)
            step.Time = uniform(900, 1200);
        else
            step.Time = uniform(2, 6);
        return step;
    };

    StepTable table;
    for (TStep& step : table.Steps)
        step = randomStep();
    table.LastStep = 12;
    Trajectory trajectory(table);
    trajectory.update();

    for (int edit = 0; edit < 300; ++edit) {
        const int kind = uniform(0, 9);
        if (kind < 6) {
            const int first = uniform(0, table.LastStep + 2);
            const int last = std::min(first + (kind == 0 ? uniform(0, 5) : 0), LastStepIndex);
            for (int index = first; index <= last; ++index)
                table.Steps[static_cast<std::size_t>(index)] = randomStep();
            trajectory.stepsChanged(first, last);
        } else if (kind < 9) {
            table.LastStep = uniform(0, 30);
        } else {
            // Two edits before the next look: both are taken.
            table.Steps[3] = randomStep();
            trajectory.stepsChanged(3, 3);
            table.Steps[static_cast<std::size_t>(table.LastStep)] = randomStep();
            trajectory.stepsChanged(table.LastStep, table.LastStep);
        }

        Trajectory fresh(table);
        SCOPED_TRACE("edit " + std::to_string(edit));
        ASSERT_EQ(trajectory.moveCount(), fresh.moveCount());
        for (int index = 0; index < fresh.moveCount(); ++index)
            ASSERT_EQ(trajectory.move(index), fresh.move(index)) << "move " << index;
        ASSERT_EQ(trajectory.failures(), fresh.failures());
        const std::int64_t total = fresh.tickCount();
        ASSERT_EQ(trajectory.tickCount(), total);
        if (total == 0)
            continue;
        const std::vector<ServoPositions> poses = posesOf(fresh, 1, total);
        ASSERT_EQ(posesOf(trajectory, 1, total), poses);
        for (int stretch = 0; stretch < 5; ++stretch) {
            const std::int64_t first = 1 + std::uniform_int_distribution<std::int64_t>(0, total - 1)(random);
            const std::int64_t last
                = std::min(total, first + std::uniform_int_distribution<std::int64_t>(0, 3000)(random));
            const std::vector<ServoPositions> ticks(poses.begin() + (first - 1), poses.begin() + last);
            ASSERT_EQ(trajectory.extremes(first, last), extremesOf(ticks))
                << "ticks " << first << ".." << last << ", lowest " << describe(extremesOf(ticks).lowest);
        }
        // The whole run cut into adjacent stretches, some empty, asked for in
        // one pass as the chart's columns are.
        std::vector<Trajectory::Stretch> columns;
        for (std::int64_t from = 1; from <= total;) {
            if (uniform(0, 9) == 0)
                columns.push_back({ from, from - 1 });
            const std::int64_t to = std::min<std::int64_t>(total, from + uniform(0, 40));
            columns.push_back({ from, to });
            from = to + 1;
        }
        const std::vector<Trajectory::Extremes> ranges = trajectory.extremesOf(columns);
        ASSERT_EQ(ranges.size(), columns.size());
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const auto [first, last] = columns[k];
            const Trajectory::Extremes expected = last < first
                ? Trajectory::Extremes {}
                : extremesOf(std::vector<ServoPositions>(poses.begin() + (first - 1), poses.begin() + last));
            ASSERT_EQ(ranges[k], expected) << "column " << k << ", ticks " << first << ".." << last;
        }
    }
}

// A full table of slow moves: an edit reruns the moves around it, not the
// 2.6 million ticks of the whole run, and each move plays only its first
// and last ticks.
TEST(TrajectoryUpdate, AnEditRerunsOnlyTheMovesItTouches)
{
    StepTable table;
    for (int index = 0; index < StepCapacity; ++index) {
        TStep& step = table.Steps[static_cast<std::size_t>(index)];
        std::fill(std::begin(step.Servo), std::end(step.Servo), static_cast<std::uint16_t>((index * 37) % 512));
        step.Time = 255;
    }
    table.LastStep = LastStepIndex;
    Trajectory trajectory(table);
    EXPECT_EQ(trajectory.tickCount(), 5100 + 1022 * 2550);
    EXPECT_LE(trajectory.ticksRunByLastUpdate(), ticksToRun(1023));

    const struct {
        const char* name;
        int step;
        std::int64_t mostTicks;
    } edits[] = {
        { "last", LastStepIndex, ticksToRun(2) },
        { "first", 0, ticksToRun(3) },
        { "middle", 500, ticksToRun(3) },
    };
    for (const auto& edit : edits) {
        table.Steps[static_cast<std::size_t>(edit.step)].Servo[2] ^= 0x55;
        table.Steps[static_cast<std::size_t>(edit.step)].Time = 200;
        trajectory.stepsChanged(edit.step, edit.step);
        trajectory.update();
        EXPECT_LE(trajectory.ticksRunByLastUpdate(), edit.mostTicks) << edit.name;
        Trajectory fresh(table);
        EXPECT_EQ(trajectory.tickCount(), fresh.tickCount()) << edit.name;
        EXPECT_EQ(trajectory.poseAt(trajectory.tickCount() / 2), fresh.poseAt(fresh.tickCount() / 2)) << edit.name;
    }
}

// A time only a file can hold may make a move of two thousand million
// ticks; its middle is stepped over, so the run is known at once, and any
// tick of it is still the engine's.
TEST(TrajectoryUpdate, HugeFileTimesAreSteppedOver)
{
    const StepTable table = tableOf({ { 100, 2 }, { 7, 200'000'000 }, { 9, 1 } });
    Trajectory trajectory(table);
    ASSERT_EQ(trajectory.moveCount(), 3);
    EXPECT_EQ(trajectory.move(1).ticks, 2'000'000'000);
    EXPECT_EQ(trajectory.move(2).start, 2'000'000'040);
    EXPECT_LE(trajectory.ticksRunByLastUpdate(), ticksToRun(3));

    CommandFrame frame;

    FrameComposer composer { frame };
    SequenceDocument document;
    SequenceEditor editor { composer, document };
    PlaybackControl playback { editor, composer };
    loadTable(editor, table);
    playback.START();
    playback.Button1Click();
    for (std::int64_t tick = 1; tick <= 200; ++tick) {
        playback.Timer1.OnTimer();
        ASSERT_EQ(trajectory.poseAt(tick), playback.state().PlayPos) << tick;
    }
    const std::int64_t end = trajectory.move(1).start + trajectory.move(1).ticks;
    EXPECT_EQ(trajectory.poseAt(end)[0], 7);
    EXPECT_EQ(trajectory.poseAt(end - 1)[0], 7 + 1); // 100 - trunc(93 x (1 - 1 / ticks))
    const Trajectory::Extremes middle = trajectory.extremes(1000, end - 1000);
    EXPECT_EQ(middle.highest[0], trajectory.poseAt(1000)[0]);
    EXPECT_EQ(middle.lowest[0], trajectory.poseAt(end - 1000)[0]);
}

} // namespace

namespace {

// Rows inserted, removed and moved through the sequence, told to the
// trajectory as a view tells it: the run always equals a fresh one.
TEST(TrajectoryUpdate, RowsInsertedRemovedAndMovedGiveTheFreshRun)
{
    std::mt19937 random(4242);
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto randomStep = [&] {
        TStep step {};
        for (std::uint16_t& position : step.Servo)
            position = static_cast<std::uint16_t>(uniform(0, 511));
        const int kind = uniform(0, 9);
        step.Time = kind < 3 ? 1 : kind == 3 ? 0 : uniform(2, 5);
        return step;
    };
    StepSequence sequence;
    std::vector<TStep> start;
    for (int k = 0; k < 10; ++k)
        start.push_back(randomStep());
    sequence.take(start);
    Trajectory trajectory(sequence.table());
    follow(trajectory, sequence);
    trajectory.update();

    for (int edit = 0; edit < 400; ++edit) {
        const int rows = sequence.rowCount();
        // Now and then two changes before the next look.
        for (int change = uniform(0, 3) == 0 ? 2 : 1; change > 0; --change) {
            editRowsAtRandom(sequence, uniform, randomStep, rows < 40, 30);
        }
        Trajectory fresh(sequence.table());
        SCOPED_TRACE("edit " + std::to_string(edit));
        ASSERT_EQ(trajectory.moveCount(), fresh.moveCount());
        for (int index = 0; index < fresh.moveCount(); ++index)
            ASSERT_EQ(trajectory.move(index), fresh.move(index)) << "move " << index;
        ASSERT_EQ(trajectory.failures(), fresh.failures());
        ASSERT_EQ(posesOf(trajectory, 1, fresh.tickCount()), posesOf(fresh, 1, fresh.tickCount()));
    }
}

// What the robot gets from a plain playback of the table, the engine ticked
// once per tick from "START" on, with no stepping over.
struct PlainRun {
    std::vector<ServoPositions> poses;
    std::vector<Trajectory::Failure> failures;
};

PlainRun playPlainly(const StepTable& table)
{
    PlainRun run;
    if (table.LastStep == 0)
        return run; // "START" does nothing
    PlaybackState state;
    ServoPositions sent {};
    bool didSend = false;
    bool timerOff = false;
    PlaybackEngine engine(table, state,
        PlaybackOutputs {
            [](std::int32_t) {},
            [] {},
            [&](bool enabled) { timerOff = timerOff || !enabled; },
            [&](const ServoPositions& pose) {
                sent = pose;
                didSend = true;
            },
        });
    try {
        engine.PlaybackSetup(false);
    } catch (const RunError& error) {
        run.failures.push_back({ 0, state.PlayStep, error.what() });
    }
    for (;;) {
        didSend = false;
        std::string failure;
        try {
            engine.PlaybackTick();
        } catch (const RunError& error) {
            failure = error.what();
        }
        if (!didSend && timerOff)
            break;
        run.poses.push_back(sent);
        if (!failure.empty())
            run.failures.push_back({ std::ssize(run.poses), state.PlayStep, failure });
        if (timerOff)
            break;
    }
    return run;
}

// The run is known without playing the middle of each move: after random
// row edits its ticks, failures and extremes are those of a plain playback
// that plays every tick, over moves of every kind and length.
TEST(TrajectoryUpdate, AfterRandomEditsEqualsAPlainTickByTickRun)
{
    std::mt19937 random(20261215);
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto randomStep = [&] {
        TStep step {};
        for (std::uint16_t& position : step.Servo)
            position = static_cast<std::uint16_t>(uniform(0, 9) == 0 ? uniform(0, 65535) : uniform(0, 511));
        const int kind = uniform(0, 19);
        if (kind < 5)
            step.Time = PlaybackEngine::JumpTime;
        else if (kind == 5)
            step.Time = 0;
        else if (kind == 6)
            step.Time = -uniform(1, 3);
        else if (kind == 7)
            step.Time = uniform(100, 400);
        else
            step.Time = uniform(2, 12);
        return step;
    };
    StepSequence sequence;
    std::vector<TStep> start;
    for (int k = 0; k < 12; ++k)
        start.push_back(randomStep());
    sequence.take(start);
    Trajectory trajectory(sequence.table());
    follow(trajectory, sequence);
    trajectory.update();

    for (int edit = 0; edit < 250; ++edit) {
        editRowsAtRandom(sequence, uniform, randomStep, sequence.rowCount() < 40, 40);

        SCOPED_TRACE("edit " + std::to_string(edit));
        const PlainRun plain = playPlainly(sequence.table());
        const auto total = std::ssize(plain.poses);
        ASSERT_EQ(trajectory.tickCount(), total);
        ASSERT_EQ(trajectory.failures(), plain.failures);
        if (total == 0)
            continue;
        ASSERT_EQ(posesOf(trajectory, 1, total), plain.poses);
        for (int move = 0; move < trajectory.moveCount(); ++move) {
            const Trajectory::Move played = trajectory.move(move);
            const auto first = plain.poses.begin() + played.start;
            ASSERT_EQ(trajectory.extremes(played.start + 1, played.start + played.ticks),
                extremesOf({ first, first + played.ticks }))
                << "move " << move;
        }
        for (int stretch = 0; stretch < 5; ++stretch) {
            const std::int64_t first = 1 + std::uniform_int_distribution<std::int64_t>(0, total - 1)(random);
            const std::int64_t last
                = std::min(total, first + std::uniform_int_distribution<std::int64_t>(0, 5000)(random));
            ASSERT_EQ(trajectory.extremes(first, last),
                extremesOf({ plain.poses.begin() + (first - 1), plain.poses.begin() + last }))
                << "ticks " << first << ".." << last;
        }
    }
}

// On a full table of slow moves an insert or a removal at step 0 reruns the
// moves around it; the thousand moves after it are kept, renumbered.
TEST(TrajectoryUpdate, AnInsertOrRemovalAtTheStartRerunsOnlyTheMovesAroundIt)
{
    StepSequence sequence;
    std::vector<TStep> steps(LastStepIndex);
    for (std::size_t index = 0; index < steps.size(); ++index) {
        std::fill(std::begin(steps[index].Servo), std::end(steps[index].Servo),
            static_cast<std::uint16_t>((index * 37) % 512));
        steps[index].Time = 255;
    }
    sequence.take(steps);
    Trajectory trajectory(sequence.table());
    QObject::connect(
        &sequence, &StepSequence::changed, [&](const SequenceChange& change) { change.passRowsTo(trajectory); });
    trajectory.update();

    TStep added {};
    added.Time = 100;
    sequence.insertSteps(0, std::span<const TStep>(&added, 1));
    EXPECT_EQ(trajectory.firstStaleStep(), 0);
    trajectory.update();
    EXPECT_LE(trajectory.ticksRunByLastUpdate(), ticksToRun(3));
    EXPECT_EQ(trajectory.tickCount(), Trajectory(sequence.table()).tickCount());

    sequence.removeSteps(0, 2);
    trajectory.update();
    EXPECT_LE(trajectory.ticksRunByLastUpdate(), ticksToRun(3));
    Trajectory fresh(sequence.table());
    EXPECT_EQ(trajectory.tickCount(), fresh.tickCount());
    EXPECT_EQ(trajectory.poseAt(fresh.tickCount() / 2), fresh.poseAt(fresh.tickCount() / 2));
    EXPECT_EQ(trajectory.firstStaleStep(), std::nullopt);
}

} // namespace
