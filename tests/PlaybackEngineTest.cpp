// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/PlaybackEngine.h"
#include "link/CommandFrame.h"
#include "model/RunError.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace {

// The pieces an engine works on, fresh.
struct Session {
    StepTable table;
    CommandFrame frame;
    PlaybackState playback;
};

// An engine on a fresh table, with its label, timer switch and trim in
// plain variables; poses go into a frame with the trim. Each tick reports
// the pose it sent, if it sent one.
class PlaybackEngineTest : public ::testing::Test {
protected:
    // Both label outputs append to one list, so tests can check their order. The lambdas capture
    // this and read trim when called, so a test may set trim after construction.
    PlaybackEngineTest()
        : engine(session.table, session.playback,
            PlaybackOutputs {
                [this](std::int32_t number) { labels.push_back(QString::number(number)); },
                [this] { labels.push_back(QStringLiteral("Koniec")); },
                [this](bool enabled) { timerEnabled = enabled; },
                [this](const ServoPositions& pose) { EncodeFrame(session.frame, pose, trim); },
            })
    {
    }

    TStep& step(int index) { return session.table.Steps.at(static_cast<std::size_t>(index)); }

    // Starts from an empty TStep, so a step written a second time keeps nothing of its first
    // contents. Channel A is index 0 and channel H index 7.
    void setStep(int index, std::uint16_t a, std::int32_t time, std::uint16_t h = 0)
    {
        step(index) = TStep {};
        step(index).Servo[0] = a;
        step(index).Servo[7] = h;
        step(index).Time = time;
    }

    std::optional<ServoPositions> tick()
    {
        // Emptied first, so that a frame found afterwards was sent by this tick. It stays until
        // the next tick, and a test can still look at its bytes.
        session.frame.OutFrame.clear();
        engine.PlaybackTick();
        return sentPose();
    }

    // Encodes PlayPos and the trim once more and compares whole frames, so a pose returned here
    // has also been checked as sent bytes.
    std::optional<ServoPositions> sentPose() const
    {
        if (session.frame.OutFrame.isEmpty())
            return std::nullopt;
        CommandFrame expected;
        EncodeFrame(expected, state().PlayPos, trim);
        EXPECT_EQ(session.frame.OutFrame, expected.OutFrame) << "the frame carries PlayPos and the trim";
        return state().PlayPos;
    }

    // Runs 'count' ticks and returns the channel A position each one sent
    // (-1 for a tick that sent nothing).
    std::vector<int> ticksSendingA(int count, int channel = 0)
    {
        std::vector<int> sent;
        for (int i = 0; i < count; ++i) {
            const auto pose = tick();
            sent.push_back(pose ? (*pose)[static_cast<std::size_t>(channel)] : -1);
        }
        return sent;
    }

    const PlaybackState& state() const { return session.playback; }

    // Catches RunError alone; another exception leaves the helper and fails the test. What the
    // action changed before it threw stays in place for the caller to check.
    void expectError(const char* text, const std::function<void()>& action)
    {
        try {
            action();
            ADD_FAILURE() << "expected " << text;
        } catch (const RunError& error) {
            EXPECT_STREQ(error.what(), text);
        }
    }

    // Must stand before engine: members are built in the order of declaration, and the constructor
    // hands the engine this table and playback state.
    Session session;
    std::vector<QString> labels;
    // The fixture calls PlaybackTick directly, so this flag holds no tick back; it records the
    // engine's last switch. A test that checks for a second stop must first set it to true again.
    bool timerEnabled = true; // a running playback
    int trim = 0;
    PlaybackEngine engine;
};

// Multiplies by the tick number instead of adding up cut values, and cuts toward zero: from 0 at
// 2.5 per tick, ticks 1 to 3 give 2, 5 and 7. Both first and last are included.
std::vector<int> rampFrom(int start, double perTick, int first, int last)
{
    std::vector<int> out;
    for (int t = first; t <= last; ++t)
        out.push_back(start + static_cast<int>(perTick * t));
    return out;
}

std::vector<int> repeated(int value, int count)
{
    return std::vector<int>(static_cast<std::size_t>(count), value);
}

std::vector<int> concat(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Step 1 takes Time * 20 ticks: 2 * 20 = 40, so 100 / 40 = 2.5 per tick. The last tick sends the
// step's own pose instead of a computed one and switches the timer off.
TEST_F(PlaybackEngineTest, SingleMoveLastsTimeTimesTwentyTicks)
{
    setStep(1, 100, 2);
    session.table.LastStep = 1;
    trim = -5;
    engine.PlaybackSetup(false);
    EXPECT_TRUE(labels.empty()); // "START" shows nothing...
    EXPECT_TRUE(session.frame.OutFrame.isEmpty()); // ...and sends nothing
    EXPECT_EQ(state().PlayTicks, 40);

    EXPECT_EQ(ticksSendingA(39), rampFrom(0, 2.5, 1, 39)); // 2, 5, 7, 10, ...
    EXPECT_TRUE(timerEnabled);
    EXPECT_EQ(labels.back(), "1");
    EXPECT_EQ(ticksSendingA(1), std::vector<int> { 100 });
    EXPECT_FALSE(timerEnabled);
    EXPECT_EQ(labels.back(), "Koniec");
    EXPECT_EQ(static_cast<unsigned char>(session.frame.OutFrame.at(20)), 242);
}

TEST_F(PlaybackEngineTest, MoveAfterAMoveLastsTimeTimesTenTicks)
{
    setStep(1, 100, 2);
    setStep(2, 0, 2);
    session.table.LastStep = 2;
    engine.PlaybackSetup(false);
    ticksSendingA(40);
    EXPECT_TRUE(timerEnabled);
    // The tick that ended step 1 also prepared step 2, with Time * 10 = 20 ticks and (0 - 100) /
    // 20 = -5 per tick.
    EXPECT_EQ(state().PlayStep, 2);
    EXPECT_EQ(state().PlayTicks, 20);
    EXPECT_EQ(ticksSendingA(20), concat({ rampFrom(100, -5, 1, 19), { 0 } }));
    EXPECT_EQ(labels.end()[-2], "2");
    EXPECT_EQ(labels.back(), "Koniec");
    EXPECT_FALSE(timerEnabled);
}

// A Time of 1 makes a step a jump: its pose goes out from the first tick on and is held for 1 * 20
// ticks.
TEST_F(PlaybackEngineTest, JumpAsFirstStepIsHeldTwentyTicks)
{
    setStep(0, 40, 0);
    setStep(1, 100, 1);
    session.table.LastStep = 1;
    engine.PlaybackSetup(false);
    EXPECT_EQ(state().PlayTicks, 20);
    EXPECT_EQ(state().PlayPos[0], 40); // step 0's pose, not sent
    EXPECT_TRUE(session.frame.OutFrame.isEmpty());
    EXPECT_EQ(ticksSendingA(19), repeated(100, 19));
    EXPECT_TRUE(timerEnabled);
    EXPECT_EQ(ticksSendingA(1), std::vector<int> { 100 });
    EXPECT_FALSE(timerEnabled);
    EXPECT_EQ(labels.back(), "Koniec");
}

// A moved step after a jump lasts 20 ticks whatever its Time (0 included,
// without an error): its pose at once, then the jump's pose plus the
// increments computed last, then its pose again.
class MoveAfterJump : public PlaybackEngineTest, public ::testing::WithParamInterface<std::int32_t> { };

TEST_P(MoveAfterJump, UsesTheIncrementsLeftOverAndLastsTwentyTicks)
{
    // An earlier playback leaves increments of 2.5 per tick behind.
    setStep(1, 100, 2);
    session.table.LastStep = 1;
    engine.PlaybackSetup(false);
    ticksSendingA(40);

    setStep(1, 100, 1);
    setStep(2, 0, GetParam());
    session.table.LastStep = 2;
    timerEnabled = true;
    engine.PlaybackSetup(false);
    // Tick 20 ends the jump and already sends step 2's 0. Setting up the jump computed no
    // increments, which would have been 100 / 20 = 5, so 2.5 still stands and the next ticks send
    // 102, 105, 107 and so on up to 147.
    EXPECT_EQ(ticksSendingA(20), concat({ repeated(100, 19), { 0 } }));
    EXPECT_EQ(state().PlayStep, 2);
    EXPECT_EQ(state().PlayTicks, 20);
    EXPECT_EQ(ticksSendingA(20), concat({ rampFrom(100, 2.5, 1, 19), { 0 } }));
    EXPECT_FALSE(timerEnabled);
}

// A Time of 1 would make step 2 a jump and does not belong here. 0 raises no error because the
// count is fixed at 20 ticks and nothing is divided by it.
INSTANTIATE_TEST_SUITE_P(StepTimes, MoveAfterJump, ::testing::Values(7, 0, 255));

// Unlike a jump set up as step 1, a jump reached from a move does compute increments, (200 - 100)
// / 10 = 10, although its pose is sent at once. Step 3 then climbs from 200 through 210 to 390
// before it ends on 0, in 20 ticks in spite of its Time of 4.
TEST_F(PlaybackEngineTest, JumpAfterAMoveIsHeldTenTicksAndTheNextMoveReusesItsIncrements)
{
    setStep(1, 100, 2);
    setStep(2, 200, 1);
    setStep(3, 0, 4);
    session.table.LastStep = 3;
    engine.PlaybackSetup(false);
    ticksSendingA(40);
    EXPECT_EQ(state().PlayTicks, 10);
    // The tick that ends the jump already sends the next step's pose.
    EXPECT_EQ(ticksSendingA(10), concat({ repeated(200, 9), { 0 } }));
    // Increments of the jump step's move ((200 - 100) / 10) carry on.
    EXPECT_EQ(state().PlayStep, 3);
    EXPECT_EQ(ticksSendingA(20), concat({ rampFrom(200, 10, 1, 19), { 0 } }));
    EXPECT_EQ(labels.back(), "Koniec");
}

// Tick 3 gives 209 and not 210, tick 6 219 and not 220: the increment lies just under 100 / 30, so
// the products stay just under 10 and 20 before the cut. Rounding, or an exact 100 * t / 30, would
// break these values.
TEST_F(PlaybackEngineTest, HundredOverThirtyTicksTruncatesTowardZeroBothWays)
{
    setStep(1, 200, 2, 300);
    setStep(2, 300, 3, 200);
    setStep(3, 200, 3, 300);
    session.table.LastStep = 3;
    engine.PlaybackSetup(false);
    ticksSendingA(40);
    std::vector<int> a = ticksSendingA(30);
    EXPECT_EQ(std::vector<int>(a.begin(), a.begin() + 6), (std::vector<int> { 203, 206, 209, 213, 216, 219 }));
    EXPECT_EQ(a.back(), 300);
    EXPECT_EQ(session.playback.PlayPos[7], 200);
    a = ticksSendingA(30);
    EXPECT_EQ(std::vector<int>(a.begin(), a.begin() + 6), (std::vector<int> { 297, 294, 291, 287, 284, 281 }));
    EXPECT_EQ(a.back(), 200);
}

TEST_F(PlaybackEngineTest, ChannelHUpAndDownOverThirtyTicks)
{
    setStep(1, 0, 2, 300);
    setStep(2, 0, 3, 200);
    session.table.LastStep = 2;
    engine.PlaybackSetup(false);
    ticksSendingA(40, 7);
    const std::vector<int> h = ticksSendingA(6, 7);
    EXPECT_EQ(h, (std::vector<int> { 297, 294, 291, 287, 284, 281 }));
}

TEST_F(PlaybackEngineTest, ResetShowsTheTickCountThenOne)
{
    setStep(1, 100, 2);
    engine.PlaybackSetup(true);
    EXPECT_EQ(labels, (std::vector<QString> { "40", "1" }));
    EXPECT_TRUE(session.frame.OutFrame.isEmpty());
}

// Only the reset form sends step 0's pose when step 1 is a jump; PlaybackSetup(false) sends
// nothing. No tick runs here, so the frame comes from the set-up alone.
TEST_F(PlaybackEngineTest, ResetWithAJumpFirstSendsStepZero)
{
    setStep(0, 40, 9);
    setStep(1, 100, 1);
    trim = 3;
    engine.PlaybackSetup(true);
    EXPECT_EQ(labels, std::vector<QString> { "1" });
    ASSERT_TRUE(sentPose());
    EXPECT_EQ((*sentPose())[0], 40);
}

// The end test comes only when a step is finished: a LastStep of 0 (after
// "reset") or -1 (an empty file) still plays the whole move into step 1.
class ShortSequence : public PlaybackEngineTest, public ::testing::WithParamInterface<std::pair<int, bool>> { };

TEST_P(ShortSequence, PlaysTheWholeFirstMoveBeforeStopping)
{
    const auto [lastStep, fromReset] = GetParam();
    setStep(1, 100, 2);
    session.table.LastStep = lastStep;
    engine.PlaybackSetup(fromReset);
    EXPECT_EQ(ticksSendingA(40), concat({ rampFrom(0, 2.5, 1, 39), { 100 } }));
    EXPECT_FALSE(timerEnabled);
    EXPECT_EQ(labels.back(), "Koniec");
}

INSTANTIATE_TEST_SUITE_P(LastSteps, ShortSequence, ::testing::Values(std::pair { 0, true }, std::pair { -1, false }));

// With a Time of 0 the increment is a distance divided by 0 ticks. From A 100 to 50 that is -50 /
// 0, a division by zero; from 100 to 100 it is 0 / 0, an invalid operation.
struct ZeroTimeCase {
    std::uint16_t a; // channel A of the step with Time 0 (step 1 ends at A 100)
    std::uint16_t h; // channel H of it (step 1 has H 0)
    const char* error;
};

class ZeroTime : public PlaybackEngineTest, public ::testing::WithParamInterface<ZeroTimeCase> { };

// Tick 40 sends step 1's pose, moves on to step 2 and fails on its increments. Channel A comes
// first, so PlayInc is still untouched. The next tick is already past a count of 0 and sends step
// 2's pose whole.
TEST_P(ZeroTime, FailsOnChannelAThenSendsThePoseAndMovesOn)
{
    const ZeroTimeCase c = GetParam();
    setStep(1, 100, 2);
    setStep(2, c.a, 0, c.h);
    session.table.LastStep = 2;
    engine.PlaybackSetup(false);
    ticksSendingA(39);
    const auto incrementsBefore = state().PlayInc;
    expectError(c.error, [this] { tick(); });
    EXPECT_EQ(state().PlayPos[0], 100); // step 1's pose went out before the error
    EXPECT_EQ(state().PlayStep, 2);
    EXPECT_EQ(state().PlayTick, 0);
    EXPECT_EQ(state().PlayTicks, 0);
    EXPECT_EQ(state().PlayInc, incrementsBefore);
    EXPECT_TRUE(timerEnabled); // an error does not stop the playback

    const auto pose = tick();
    ASSERT_TRUE(pose);
    EXPECT_EQ((*pose)[0], c.a);
    EXPECT_EQ((*pose)[7], c.h);
    EXPECT_EQ(labels.back(), "Koniec");
}

// The tick count 0 * 20 is shown before the division fails, so the label does not get to "1". Step
// 0's A of 100 gives the same distances as in the test above.
TEST_P(ZeroTime, InStepOneFailsTheResetAfterTheLabelShowsZero)
{
    const ZeroTimeCase c = GetParam();
    step(0).Servo[0] = 100;
    setStep(1, c.a, 0, c.h);
    session.table.LastStep = 1;
    expectError(c.error, [this] { engine.PlaybackSetup(true); });
    EXPECT_EQ(labels, std::vector<QString> { "0" });
    EXPECT_EQ(state().PlayStep, 1);
    EXPECT_EQ(state().PlayTick, 0);
    EXPECT_EQ(state().PlayTicks, 0);
    EXPECT_EQ(ticksSendingA(1), std::vector<int> { c.a });
    EXPECT_FALSE(timerEnabled);
}

INSTANTIATE_TEST_SUITE_P(Channels, ZeroTime,
    ::testing::Values(ZeroTimeCase { 50, 0, "Floating point division by zero" },
        ZeroTimeCase { 100, 0, "Invalid floating point operation" },
        // Channel A decides even when another channel moves.
        ZeroTimeCase { 100, 300, "Invalid floating point operation" }));

TEST_F(PlaybackEngineTest, TimeOfTwoToThirtyWrapsToZeroTicks)
{
    // 20 * 2^30 is 5 * 2^32, which leaves 0 in 32 bits, so the step fails like one with a Time of
    // 0.
    setStep(1, 100, 1 << 30);
    expectError("Floating point division by zero", [this] { engine.PlaybackSetup(false); });
    EXPECT_EQ(state().PlayTicks, 0);
}

// Negative tick counts end their step on its first tick.
class NegativeTime : public PlaybackEngineTest, public ::testing::WithParamInterface<std::int32_t> { };

TEST_P(NegativeTime, EndTheStepOnItsFirstTick)
{
    const std::int32_t time = GetParam();
    setStep(1, 100, time);
    setStep(2, 30, time);
    session.table.LastStep = 2;
    engine.PlaybackSetup(false);
    // A Time of -1 gives -20, which the first tick has already passed. The product is taken
    // unsigned, where wrapping is defined.
    EXPECT_EQ(state().PlayTicks, static_cast<std::int32_t>(static_cast<std::uint32_t>(time) * 20u));
    const std::vector<int> sent = ticksSendingA(2);
    EXPECT_EQ(state().PlayTicks, static_cast<std::int32_t>(static_cast<std::uint32_t>(time) * 10u));
    EXPECT_EQ(sent, (std::vector<int> { 100, 30 }));
    EXPECT_EQ(labels.back(), "Koniec");
}

INSTANTIATE_TEST_SUITE_P(Times, NegativeTime, ::testing::Values(-1, -255, -100'000'000));

TEST_F(PlaybackEngineTest, TimeOfTwoToThirtyAfterAMoveGivesMinusTwoToThirtyOneTicks)
{
    setStep(1, 100, 2);
    setStep(2, 30, 1 << 30);
    session.table.LastStep = 2;
    engine.PlaybackSetup(false);
    ticksSendingA(40);
    // 10 * 2^30 is 2.5 * 2^32; the half left over is 2^31, which reads as INT32_MIN in 32 bits.
    EXPECT_EQ(state().PlayTicks, INT32_MIN);
    EXPECT_EQ(ticksSendingA(1), std::vector<int> { 30 });
    EXPECT_EQ(labels.back(), "Koniec");
}

TEST_F(PlaybackEngineTest, EachStartAfterTheEndReadsOneStepFurtherUntilTheTableEnds)
{
    setStep(1, 100, 2);
    setStep(2, 77, 5);
    setStep(LastStepIndex, 55, 0);
    session.table.LastStep = 1;
    engine.PlaybackSetup(false);
    ticksSendingA(40);
    ASSERT_FALSE(timerEnabled);

    timerEnabled = true; // "start"
    // The end left PlayStep on 2 without preparing a move, so one tick sends 77 whole, though a
    // Time of 5 after a move would take 50 ticks.
    EXPECT_EQ(ticksSendingA(1), std::vector<int> { 77 });
    EXPECT_EQ(labels.end()[-2], "2");
    EXPECT_EQ(labels.back(), "Koniec");
    EXPECT_FALSE(timerEnabled);
    EXPECT_EQ(state().PlayStep, 3);

    for (int index = 3; index <= LastStepIndex; ++index) {
        timerEnabled = true;
        const auto pose = tick();
        ASSERT_TRUE(pose) << index;
        EXPECT_EQ(labels.end()[-2], QString::number(index));
        EXPECT_FALSE(timerEnabled);
    }
    EXPECT_EQ(state().PlayPos[0], 55);
    EXPECT_EQ(state().PlayStep, StepCapacity);

    // Step 1024 would be outside the table: stop at once, send and show nothing.
    const PlaybackState before = state();
    const std::size_t labelCount = labels.size();
    timerEnabled = true;
    EXPECT_FALSE(tick());
    EXPECT_FALSE(timerEnabled);
    EXPECT_EQ(labels.size(), labelCount);
    EXPECT_EQ(state().PlayStep, before.PlayStep);
    EXPECT_EQ(state().PlayTick, before.PlayTick);
}

TEST_F(PlaybackEngineTest, PositionsWrapToSixteenBits)
{
    // Increments of -2.5 left over from an earlier move, added to a jump
    // step's pose of 0, go below zero and wrap.
    step(0).Servo[0] = 100;
    setStep(1, 0, 2);
    session.table.LastStep = 1;
    engine.PlaybackSetup(false);
    ticksSendingA(40);

    // As a jump set up first, step 1 keeps the -2.5 from (0 - 100) / 40. From its pose of 0, step
    // 2 reaches -2, -5 and -7, which are 65534, 65531 and 65529 in 16 bits.
    setStep(1, 0, 1);
    setStep(2, 50, 3);
    session.table.LastStep = 2;
    engine.PlaybackSetup(false);
    ticksSendingA(20);
    EXPECT_EQ(ticksSendingA(3), (std::vector<int> { 65534, 65531, 65529 }));
}

// ----- Ticks within a step, played without the outputs.

// What one engine's outputs did during a tick.
struct TickOutputs {
    bool sent = false;
    bool timerOff = false;

    PlaybackOutputs outputs()
    {
        return { [](std::int32_t) {}, [] {}, [this](bool enabled) { timerOff = timerOff || !enabled; },
            [this](const ServoPositions&) { sent = true; } };
    }
};

// A step time of every kind a file may hold: jumps, zero, negative, short
// and long moves, times whose tick counts wrap to a few ticks or below zero,
// and huge ones.
std::int32_t anyStepTime(std::mt19937& random)
{
    const auto uniform = [&random](std::int32_t low, std::int32_t high) {
        return std::uniform_int_distribution<std::int32_t>(low, high)(random);
    };
    switch (uniform(0, 9)) {
    case 0:
    case 1:
        return PlaybackEngine::JumpTime;
    case 2:
        return 0;
    case 3:
        return uniform(0, 5) == 0 ? INT32_MIN : -uniform(1, 300);
    case 4:
        return 429'496'729 + uniform(0, 3); // times ten: -6, 4, 14, 24 ticks
    case 5:
        return uniform(1'000'000, INT32_MAX);
    default:
        return uniform(2, 40);
    }
}

// A random table of every kind of step, short (LastStep up to 12) or long
// (up to the whole table), with positions of the sliders' range or of all
// 16 bits.
StepTable randomTable(std::mt19937& random, int run)
{
    const auto uniform = [&random](std::int32_t low, std::int32_t high) {
        return std::uniform_int_distribution<std::int32_t>(low, high)(random);
    };
    StepTable table;
    table.LastStep = run % 10 == 0 ? uniform(0, LastStepIndex) : uniform(0, 12);
    const int highest = run % 2 == 0 ? 65535 : 511;
    for (TStep& step : table.Steps) {
        for (std::uint16_t& servo : step.Servo)
            servo = static_cast<std::uint16_t>(uniform(0, highest));
        step.Time = anyStepTime(random);
    }
    return table;
}

bool fails(const std::function<void()>& action)
{
    try {
        action();
    } catch (const RunError&) {
        return true;
    }
    return false;
}

// Moves PlayTick on now and then, as a run worked out from a checkpoint
// does: within a move, to just below 2^24 ticks, or to where the tick
// number wraps. Returns true when it did.
bool skipSometimes(std::mt19937& random, PlaybackState& state)
{
    const auto uniform = [&random](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    const std::int64_t left = std::int64_t { state.PlayTicks } - state.PlayTick;
    const std::int64_t border = std::int64_t { 1 } << 24;
    if (left > 2 && uniform(0, 40) == 0)
        state.PlayTick
            = static_cast<std::int32_t>(std::int64_t { state.PlayTick } + uniform(1, left - 2)); // below PlayTicks
    else if (state.PlayTick < border - 100 && state.PlayTicks > border + 100 && uniform(0, 20) == 0)
        state.PlayTick = static_cast<std::int32_t>(border - uniform(1, 60));
    else if (uniform(0, 1000) == 0)
        state.PlayTick = static_cast<std::int32_t>(INT32_MAX - uniform(0, 1));
    else
        return false;
    return true;
}

// Two engines over one table, set up for a playback; the set-up fails for
// both or for neither.
struct TwinEngines {
    struct Side {
        PlaybackEngine& engine;
        PlaybackState& state;
        TickOutputs& outputs;
    };

    explicit TwinEngines(const StepTable& played)
        : table(played)
    {
        const bool plainSetupFailed = fails([&] { plainEngine.PlaybackSetup(false); });
        EXPECT_EQ(fails([&] { otherEngine.PlaybackSetup(false); }), plainSetupFailed);
    }

    StepTable table;
    PlaybackState plainState, otherState;
    TickOutputs plainOutputs, otherOutputs;
    PlaybackEngine plainEngine { table, plainState, plainOutputs.outputs() };
    PlaybackEngine otherEngine { table, otherState, otherOutputs.outputs() };
    Side plain { plainEngine, plainState, plainOutputs };
    Side other { otherEngine, otherState, otherOutputs };
};

// Two engines over the same random table: one plays every tick with
// PlaybackTick(), the other with playWithinStep() wherever that plays it.
// Their states are the same after every tick, and a tick played quietly is
// one that PlaybackTick() plays sending a pose, on the same step, with the
// timer left on and no failure. The skips reach the ticks of long moves
// (past 2^24 ticks) and a tick count that wraps; the runs go on past
// "Koniec", where each tick reads one step further, up to step 1024.
TEST(PlaybackEngineWithinStep, PlaysEveryTickAsPlaybackTickDoes)
{
    std::mt19937 random(20261215);
    std::int64_t quietTicks = 0;
    std::int64_t ticksPastTwoToTheTwentyFour = 0;
    for (int run = 0; run < 300; ++run) {
        TwinEngines twins(randomTable(random, run));
        auto& [plain, plainState, plainOutputs] = twins.plain;
        auto& [quiet, quietState, quietOutputs] = twins.other;

        for (int tick = 0; tick < 4000 && plainState.PlayStep <= LastStepIndex; ++tick) {
            SCOPED_TRACE(testing::Message() << "run " << run << ", tick " << tick);
            skipSometimes(random, plainState);
            quietState.PlayTick = plainState.PlayTick;
            if (plainState.PlayTick >= 1 << 24)
                ++ticksPastTwoToTheTwentyFour;

            const PlaybackState before = quietState;
            plainOutputs = {};
            quietOutputs = {};
            const bool plainFailed = fails([&] { plain.PlaybackTick(); });
            if (quiet.playWithinStep()) {
                ++quietTicks;
                EXPECT_TRUE(plainOutputs.sent);
                EXPECT_FALSE(plainOutputs.timerOff);
                EXPECT_FALSE(plainFailed);
                EXPECT_EQ(plainState.PlayStep, before.PlayStep);
                EXPECT_FALSE(quietOutputs.sent) << "nothing is sent";
            } else {
                EXPECT_EQ(quietState, before) << "a tick it does not play is left as it was";
                EXPECT_EQ(fails([&] { quiet.PlaybackTick(); }), plainFailed);
            }
            ASSERT_EQ(quietState, plainState);
        }
    }
    // The runs came through the cases they are for.
    EXPECT_GT(quietTicks, 100'000);
    EXPECT_GT(ticksPastTwoToTheTwentyFour, 1000);
}

// The same with runs of ticks played in one go, of random lengths: each
// pose handed on is the one PlaybackTick() sends on that tick, the state
// is the same after each, and a run ends where the step's ticks end, also
// across 2^24 ticks and before a tick number wraps.
TEST(PlaybackEngineWithinStep, PlaysRunsOfTicksAsPlaybackTickDoes)
{
    std::mt19937 random(20261216);
    std::int64_t ticksInRuns = 0;
    std::int64_t runsAcrossTwoToTheTwentyFour = 0;
    for (int run = 0; run < 300; ++run) {
        TwinEngines twins(randomTable(random, run));
        auto& [plain, plainState, plainOutputs] = twins.plain;
        auto& [quick, quickState, quickOutputs] = twins.other;

        for (int step = 0; step < 1500 && plainState.PlayStep <= LastStepIndex; ++step) {
            SCOPED_TRACE(testing::Message() << "run " << run << ", step " << step);
            skipSometimes(random, plainState);
            quickState.PlayTick = plainState.PlayTick;

            const std::int32_t firstTick = quickState.PlayTick;
            quickOutputs = {};
            const std::int64_t most = std::uniform_int_distribution<std::int64_t>(0, 64)(random);
            const std::int64_t played = quick.playWithinStep(most, [&](const ServoPositions& pose) {
                plainOutputs = {};
                const bool plainFailed = fails([&] { plain.PlaybackTick(); });
                EXPECT_TRUE(plainOutputs.sent && !plainOutputs.timerOff && !plainFailed);
                EXPECT_EQ(pose, plainState.PlayPos);
                EXPECT_EQ(quickState, plainState);
            });
            EXPECT_LE(played, most);
            EXPECT_FALSE(quickOutputs.sent) << "nothing is sent";
            ticksInRuns += played;
            if (firstTick < 1 << 24 && quickState.PlayTick >= 1 << 24)
                ++runsAcrossTwoToTheTwentyFour;
            if (played < most) {
                // The step's ticks end here, or the tick number would wrap:
                // the next tick is not one a run plays.
                const PlaybackState before = quickState;
                if (quick.playWithinStep()) {
                    EXPECT_EQ(quickState.PlayTick, INT32_MIN) << "only a wrapping tick";
                    EXPECT_EQ(before.PlayTick, INT32_MAX);
                    quickState = before;
                }
                plainOutputs = {};
                const bool plainFailed = fails([&] { plain.PlaybackTick(); });
                EXPECT_EQ(fails([&] { quick.PlaybackTick(); }), plainFailed);
            }
            ASSERT_EQ(quickState, plainState);
        }
    }
    EXPECT_GT(ticksInRuns, 100'000);
    EXPECT_GT(runsAcrossTwoToTheTwentyFour, 10);
}

} // namespace
