// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/FrameComposer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

ServoLimits stops(int channel, int minimum, int maximum)
{
    ServoLimits limits;
    limits.minimum[static_cast<std::size_t>(channel)] = minimum;
    limits.maximum[static_cast<std::size_t>(channel)] = maximum;
    return limits;
}

enum class Held { Nobody, ByRehearsal, LetGo };

// (source, profile, hold, pose) -> the frame the robot gets.
struct ComposeCase {
    const char* name;
    FrameSource source;
    ServoLimits endStops;
    Held held;
    ServoPositions pose;
    int trim;
    const char* hex; // the whole frame; empty: nothing written
};

const ComposeCase composeCases[] = {
    // The default profile: exactly the frames of the encoder, a file's values beyond 0..511 included.
    { "DefaultProfileSliders", FrameSource::Sliders, {}, Held::Nobody, { 300, 0, 0, 0, 0, 0, 0, 0 }, 0,
        "50612C62006300640065006600670068006901 6AF7" },
    { "DefaultProfileAll511", FrameSource::Sliders, {}, Held::Nobody, { 511, 511, 511, 511, 511, 511, 511, 511 }, 5,
        "5061FF62FF63FF64FF65FF66FF67FF68FF69FF 6AFC" },
    { "DefaultProfilePlaybackBeyondTheRange", FrameSource::Playback, {}, Held::Nobody, { 600, 512, 0, 0, 0, 0, 0, 0 },
        0, "50615862006300640065006600670068006900 6AF7" },
    { "DefaultProfileTrimMinus5", FrameSource::Playback, {}, Held::Nobody, { 0, 0, 0, 0, 0, 0, 0, 256 }, -5,
        "50610062006300640065006600670068006980 6AF2" },
    // A narrowed channel never passes its stops; the others stay as they are.
    { "NarrowedMaximumClampsTheSliders", FrameSource::Sliders, stops(0, 100, 400), Held::Nobody,
        { 511, 511, 0, 0, 0, 0, 0, 0 }, 0, "50619062FF6300640065006600670068006903 6AF7" },
    { "NarrowedMinimumClampsThePlayback", FrameSource::Playback, stops(1, 50, 511), Held::Nobody,
        { 10, 10, 0, 0, 0, 0, 0, 0 }, 0, "50610A62326300640065006600670068006900 6AF7" },
    { "NarrowedChannelClampsAFilesValue", FrameSource::Playback, stops(0, 0, 300), Held::Nobody,
        { 600, 600, 0, 0, 0, 0, 0, 0 }, 0, "50612C62586300640065006600670068006901 6AF7" },
    { "WithinTheStopsUntouched", FrameSource::Rehearsal, stops(7, 200, 300), Held::Nobody, { 0, 0, 0, 0, 0, 0, 0, 256 },
        1, "50610062006300640065006600670068006980 6AF8" },
    // A rehearsal's hold: its own poses go in, the others' wait.
    { "HeldRefusesTheSliders", FrameSource::Sliders, {}, Held::ByRehearsal, { 1, 0, 0, 0, 0, 0, 0, 0 }, 0, "" },
    { "HeldRefusesThePlayback", FrameSource::Playback, {}, Held::ByRehearsal, { 1, 0, 0, 0, 0, 0, 0, 0 }, 0, "" },
    { "HeldTakesTheHoldersPose", FrameSource::Rehearsal, stops(0, 5, 511), Held::ByRehearsal,
        { 1, 0, 0, 0, 0, 0, 0, 0 }, 0, "50610562006300640065006600670068006900 6AF7" },
    { "LetGoTakesTheSlidersAgain", FrameSource::Sliders, {}, Held::LetGo, { 2, 0, 0, 0, 0, 0, 0, 0 }, 0,
        "50610262006300640065006600670068006900 6AF7" },
};

class FrameComposerCases : public ::testing::TestWithParam<ComposeCase> { };

TEST_P(FrameComposerCases, WritesThePoseAsTheRobotMayGetIt)
{
    const ComposeCase& c = GetParam();
    CommandFrame frame;
    FrameComposer composer(frame);
    composer.setEndStops(c.endStops);
    FrameComposer::Hold hold;
    if (c.held != Held::Nobody)
        hold = composer.hold(FrameSource::Rehearsal);
    if (c.held == Held::LetGo)
        hold = FrameComposer::Hold();

    const std::optional<ServoPositions> written = composer.write(c.source, c.pose, c.trim);
    const QByteArray expected = QByteArray::fromHex(QByteArray(c.hex));
    EXPECT_EQ(frame.OutFrame.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
    EXPECT_EQ(written.has_value(), !expected.isEmpty());
    if (written) {
        EXPECT_EQ(*written, composer.withinEndStops(c.pose)); // the pose it encoded
    }

    // The robot's thread gets the same bytes.
    FrameHandOver::Bytes bytes {};
    const int length = frame.handedOver.take(bytes);
    EXPECT_EQ(QByteArray(bytes.data(), length), frame.OutFrame);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameComposerCases, ::testing::ValuesIn(composeCases),
    [](const auto& info) { return std::string(info.param.name); });

// The status line hears of a clamp when the set of clamped channels
// changes, and of its end (0) once a frame passes whole.
TEST(FrameComposer, TellsWhichChannelsTheEndStopsClampedWhenThatChanges)
{
    CommandFrame frame;
    FrameComposer composer(frame);
    ServoLimits limits = stops(0, 100, 400);
    limits.maximum[2] = 300;
    composer.setEndStops(limits);
    EXPECT_EQ(composer.narrowedChannels(), 0b101u);
    std::vector<unsigned> told;
    composer.onClampedChanged = [&told](unsigned channels) { told.push_back(channels); };

    composer.write(FrameSource::Sliders, { 200, 0, 200, 0, 0, 0, 0, 0 }, 0); // within: nothing to tell
    composer.write(FrameSource::Sliders, { 450, 0, 200, 0, 0, 0, 0, 0 }, 0); // A
    composer.write(FrameSource::Sliders, { 460, 0, 200, 0, 0, 0, 0, 0 }, 0); // A again: told once
    composer.write(FrameSource::Playback, { 50, 511, 301, 0, 0, 0, 0, 0 }, 0); // A and C; B is not narrowed
    composer.write(FrameSource::Sliders, { 100, 0, 300, 0, 0, 0, 0, 0 }, 0); // on the stops: whole
    EXPECT_EQ(told, (std::vector<unsigned> { 0b1u, 0b101u, 0u }));
}

// The hold is a token: the newest one holds, an older one going later lets
// go of nothing, a moved one holds on, and the frame is free once the
// holding token goes.
TEST(FrameComposer, TheNewestHoldHoldsUntilItsTokenGoes)
{
    CommandFrame frame;
    FrameComposer composer(frame);
    {
        FrameComposer::Hold first = composer.hold(FrameSource::Rehearsal);
        FrameComposer::Hold second = composer.hold(FrameSource::Playback);
        EXPECT_EQ(composer.heldBy(), FrameSource::Playback);
        first.release();
        EXPECT_EQ(composer.heldBy(), FrameSource::Playback) << "an older token lets go of nothing";
        EXPECT_FALSE(composer.write(FrameSource::Sliders, {}, 0));
        FrameComposer::Hold moved = std::move(second);
        EXPECT_FALSE(second);
        second.release();
        EXPECT_EQ(composer.heldBy(), FrameSource::Playback) << "the moved token holds";
        EXPECT_TRUE(composer.write(FrameSource::Playback, {}, 0));
    }
    EXPECT_FALSE(composer.heldBy().has_value());
    EXPECT_TRUE(composer.write(FrameSource::Sliders, {}, 0));
}

// A robot found again where it stood last: the frame leads it from there at
// the largest change per tick, every channel at once, to the sources'
// latest pose, which may change on the way; the playback ends the ramp at
// once, and a robot within one tick of the pose gets it whole.
TEST(FrameComposer, LeadsARobotFoundAgainFromWhereItStoodByARamp)
{
    CommandFrame frame;
    FrameComposer composer(frame);
    ServoLimits limits = stops(1, 0, 400);
    limits.maxChange = 40;
    composer.setEndStops(limits);
    std::vector<bool> told;
    composer.onRampChanged = [&told](bool ramping) { told.push_back(ramping); };
    const auto carried = [&composer] { return composer.carried().value_or(ServoPositions {}); };

    // No pose yet: the ramp waits for the first one.
    composer.rampFrom({ 100, 500, 0, 0, 0, 0, 0, 0 });
    EXPECT_TRUE(frame.OutFrame.isEmpty());
    EXPECT_TRUE(composer.ramping());
    const std::optional<ServoPositions> first = composer.write(FrameSource::Sliders, { 200, 0, 0, 0, 0, 0, 0, 0 }, 0);
    // B stood beyond its stop: the ramp's frames keep within it.
    EXPECT_EQ(carried(), (ServoPositions { 140, 360, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(first, carried());
    EXPECT_TRUE(composer.rampTimer().Enabled());
    composer.write(
        FrameSource::Sliders, { 150, 0, 0, 0, 0, 0, 0, 0 }, 0); // the target moves: the frame waits for the tick
    EXPECT_EQ(carried()[0], 140);
    std::vector<ServoPositions> ramp;
    for (int i = 0; i < 20 && composer.ramping(); ++i) {
        composer.rampTimer().OnTimer();
        ramp.push_back(carried());
    }
    ASSERT_FALSE(composer.ramping());
    EXPECT_FALSE(composer.rampTimer().Enabled());
    ASSERT_EQ(ramp.size(), 9u); // B: 360 down to 0 by 40
    EXPECT_EQ(ramp.front(), (ServoPositions { 150, 320, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(ramp.back(), (ServoPositions { 150, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(told, (std::vector<bool> { true, false }));
    composer.write(FrameSource::Sliders, { 151, 0, 0, 0, 0, 0, 0, 0 }, 0);
    EXPECT_EQ(carried()[0], 151) << "after the ramp every pose goes at once";

    // The playback plays exactly as timed.
    composer.rampFrom({ 500, 0, 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ(carried()[0], 460);
    composer.write(FrameSource::Playback, { 7, 0, 0, 0, 0, 0, 0, 0 }, 0);
    EXPECT_FALSE(composer.ramping());
    EXPECT_EQ(carried()[0], 7);

    // Within one tick of the pose: nothing to lead.
    told.clear();
    composer.rampFrom({ 47, 0, 0, 0, 0, 0, 0, 0 });
    EXPECT_FALSE(composer.ramping());
    EXPECT_EQ(carried()[0], 7);
    EXPECT_TRUE(told.empty());
}

} // namespace
