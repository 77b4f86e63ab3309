// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/Transport.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Tick = Transport::Tick;

// One thing done to the transport, and where it stands after it.
struct Action {
    enum Kind { Seek, Play, Tick, Cue, Stop } kind;
    ::Tick arg = 0; // Seek, Play, Cue: the tick
    std::optional<::Tick> position; // expected after it
    bool playing = false;
};

struct Script {
    const char* name;
    Transport::TickLength length;
    std::vector<Action> actions;
};

// Seeking moves the position and plays nothing; playing presents one tick
// of the run a tick of the clock, from where it was asked to start; stopping
// keeps the place; a seek while playing goes on from the tick after it; a
// cue (a loop's return) is presented next without moving the position now.
const std::vector<Script> scripts {
    { "LifeSpeedPlaysFromTheTickAsked", 50ms,
        {
            { Action::Play, 10, std::nullopt, true },
            { Action::Tick, 0, 10, true },
            { Action::Tick, 0, 11, true },
            { Action::Stop, 0, 11, false },
        } },
    { "SeekPlaysNothingAndPlayGoesOnFromElsewhere", 100ms,
        {
            { Action::Seek, 40, 40, false },
            { Action::Seek, 3, 3, false },
            { Action::Play, 7, 3, true },
            { Action::Tick, 0, 7, true },
            { Action::Tick, 0, 8, true },
        } },
    { "SeekWhilePlayingGoesOnAfterIt", 200ms,
        {
            { Action::Play, 1, std::nullopt, true },
            { Action::Tick, 0, 1, true },
            { Action::Seek, 30, 30, true },
            { Action::Tick, 0, 31, true },
        } },
    { "CueIsPresentedNext", 500ms,
        {
            { Action::Play, 5, std::nullopt, true },
            { Action::Tick, 0, 5, true },
            { Action::Tick, 0, 6, true },
            { Action::Cue, 5, 6, true },
            { Action::Tick, 0, 5, true },
        } },
    { "ATempoTickPlaysAsAnyOther", // 128 beats a minute
        46'875us,
        {
            { Action::Play, 1, std::nullopt, true },
            { Action::Tick, 0, 1, true },
            { Action::Tick, 0, 2, true },
            { Action::Tick, 0, 3, true },
            { Action::Stop, 0, 3, false },
            { Action::Seek, 3, 3, false },
        } },
};

void PrintTo(const Script& script, std::ostream* out)
{
    *out << script.name;
}

class TransportScripts : public ::testing::TestWithParam<Script> { };

TEST_P(TransportScripts, PositionsOverTicks)
{
    const Script& script = GetParam();
    Transport transport;
    QSignalSpy moved(&transport, &Transport::positionChanged);
    QSignalSpy ticked(&transport, &Transport::ticked);
    int ticks = 0;
    int moves = 0;
    for (std::size_t i = 0; i < script.actions.size(); ++i) {
        const Action& action = script.actions[i];
        const std::optional<Tick> before = transport.position();
        switch (action.kind) {
        case Action::Seek:
            transport.seek(action.arg);
            break;
        case Action::Play:
            transport.play(action.arg, script.length);
            break;
        case Action::Tick:
            ASSERT_TRUE(transport.clock().Enabled()) << "step " << i << ": the clock runs while playing";
            transport.clock().OnTimer();
            ++ticks;
            break;
        case Action::Cue:
            transport.cue(action.arg);
            break;
        case Action::Stop:
            transport.stop();
            break;
        }
        if (transport.position() != before)
            ++moves;
        EXPECT_EQ(transport.position(), action.position) << "step " << i;
        EXPECT_EQ(transport.isPlaying(), action.playing) << "step " << i;
        EXPECT_EQ(transport.clock().Enabled(), action.playing) << "step " << i << ": a seek runs no clock";
        EXPECT_EQ(ticked.size(), ticks) << "step " << i << ": only played ticks are ticks";
        EXPECT_EQ(moved.size(), moves) << "step " << i;
        if (transport.position()) {
            const double expected = static_cast<double>(*transport.position())
                * std::chrono::duration<double>(transport.tickLength()).count();
            EXPECT_NEAR(transport.seconds(), expected, 1e-9) << "step " << i;
        }
    }
    EXPECT_EQ(transport.tickLength(), script.length);
    EXPECT_EQ(transport.clock().IntervalUs(), script.length.count());
}

INSTANTIATE_TEST_SUITE_P(
    Transport, TransportScripts, ::testing::ValuesIn(scripts), [](const auto& info) { return info.param.name; });

// A length set while playing re-times the clock at once; the playback's
// tick stands until then.
TEST(TransportTest, ATickLengthSetWhilePlayingRetimesTheClock)
{
    Transport transport;
    EXPECT_EQ(transport.tickLength(), Transport::LifeTick);
    transport.play(1, 50ms);
    transport.setTickLength(Transport::tickOfTempo(90));
    EXPECT_EQ(transport.clock().IntervalUs(), 66'667);
    transport.setTickLength(0us); // none: kept
    EXPECT_EQ(transport.tickLength(), 66'667us);
}

// (60 / bpm) / 10 s, rounded to the microsecond, within a microsecond and an
// hour; a tempo that is none leaves the playback's tick.
TEST(TransportTest, TickOfATempo)
{
    const struct {
        double bpm;
        std::int64_t us;
    } cases[] {
        { 120, 50'000 },
        { 128, 46'875 },
        { 60, 100'000 },
        { 1e12, 1 },
        { 0, 3'600'000'000 },
        { -120, 50'000 },
        { std::nan(""), 50'000 },
        { std::numeric_limits<double>::infinity(), 50'000 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Transport::tickOfTempo(c.bpm).count(), c.us) << c.bpm;
}

// The own clock plays by itself in the event loop at a length that is no
// whole number of milliseconds; the ticks follow one another, none skipped.
TEST(TransportTest, TheOwnClockPlaysInTheEventLoop)
{
    Transport transport;
    std::vector<Tick> seen;
    QObject::connect(&transport, &Transport::ticked, [&](Tick tick) { seen.push_back(tick); });
    transport.play(100, Transport::tickOfTempo(1280)); // 4.6875 ms
    QTRY_VERIFY_WITH_TIMEOUT(seen.size() >= 4, 10'000);
    transport.stop();
    const std::size_t count = seen.size();
    QTest::qWait(30);
    EXPECT_EQ(seen.size(), count) << "stopped, it plays no more";
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], 100 + static_cast<Tick>(i));
}

// The playback window's timer plays: the transport plays without its own
// clock, and each tick it presents moves the position.
TEST(TransportTest, FollowsAnOutsideClock)
{
    Transport transport;
    QSignalSpy playing(&transport, &Transport::playingChanged);
    transport.followOutsideClock(true, Transport::LifeTick);
    EXPECT_TRUE(transport.isPlaying());
    EXPECT_TRUE(transport.followsOutsideClock());
    EXPECT_FALSE(transport.clock().Enabled());
    transport.present(1);
    transport.present(2);
    EXPECT_EQ(transport.position(), 2);
    transport.followOutsideClock(false, Transport::LifeTick);
    EXPECT_FALSE(transport.isPlaying());
    EXPECT_EQ(transport.position(), 2);
    EXPECT_EQ(playing.size(), 2);
}

} // namespace
