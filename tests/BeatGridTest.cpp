// SPDX-License-Identifier: GPL-3.0-or-later
// The beat grid, its fitting to a tracker's beats, tap tempo and the
// waveform's envelope: the core's part of dancing to a song, no decoder.
#include "audio/BeatGrid.h"
#include "audio/BeatGridFit.h"
#include "audio/DecodedSong.h"
#include "audio/MonoResampler.h"
#include "audio/TapTempo.h"
#include "audio/WaveformEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <string>

namespace {

TEST(BeatGrid, TellsItsBeatsAndIsCorrectedByHalvingDoublingAndMoving)
{
    const BeatGrid grid(120, 0.25);
    EXPECT_EQ(grid.beatTimes(1.75), (std::vector<double> { 0.25, 0.75, 1.25, 1.75 }));
    EXPECT_TRUE(grid.beatTimes(0.2).empty());
    EXPECT_EQ(grid.doubled(), BeatGrid(240, 0.25));
    EXPECT_EQ(grid.halved(), BeatGrid(60, 0.25));
    EXPECT_EQ(grid.withBpm(90).bpm(), 90);
    EXPECT_EQ(grid.withFirstBeat(0.5).firstBeat(), 0.5);
    // Beats told from their index: no error adds up over an hour.
    const std::vector<double> hour = BeatGrid(128, 0.1).beatTimes(3600);
    ASSERT_EQ(hour.size(), 7680u);
    EXPECT_DOUBLE_EQ(hour.back(), 0.1 + 7679 * 60.0 / 128);
    // What no grid can hold is taken in.
    EXPECT_EQ(BeatGrid(0, -1), BeatGrid(BeatGrid::LowestTempo, 0));
    EXPECT_EQ(BeatGrid(1e9, 0).bpm(), BeatGrid::HighestTempo);
    EXPECT_EQ(BeatGrid(std::nan(""), std::nan("")), BeatGrid(120, 0));
}

struct TapCase {
    const char* name;
    std::vector<double> taps;
    std::optional<double> bpm;
};

class TapTempoCases : public testing::TestWithParam<TapCase> { };

TEST_P(TapTempoCases, GivesTheTempoOfTheLastRun)
{
    const std::optional<double> bpm = TapTempo::bpmOf(GetParam().taps);
    ASSERT_EQ(bpm.has_value(), GetParam().bpm.has_value());
    if (bpm) {
        EXPECT_NEAR(*bpm, *GetParam().bpm, 0.25);
    }
}

std::vector<double> steady(double bpm, int count, double from = 10, double jitter = 0)
{
    std::vector<double> taps;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> off(-jitter, jitter);
    for (int i = 0; i < count; ++i)
        taps.push_back(from + i * 60 / bpm + off(random));
    return taps;
}

std::vector<double> joined(std::vector<double> a, const std::vector<double>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(TapTempo, TapTempoCases,
    testing::Values(TapCase { "SevenTapsAreTooFew", steady(120, 7), std::nullopt },
        TapCase { "EightSteadyTaps", steady(120, 8), 120.0 }, TapCase { "SlowTaps", steady(45, 8), 45.0 },
        // A human's taps wander by some 20 ms; least squares over 16 of them
        // keeps the tempo within a quarter BPM (as all cases are held to).
        TapCase { "UnsteadyTaps", steady(128, 16, 10, 0.02), 128.0 },
        TapCase { "APauseStartsANewRun", joined(steady(90, 10), steady(140, 8, 30)), 140.0 },
        TapCase { "APauseLeavesTooFewForTheNewRun", joined(steady(90, 10), steady(140, 5, 30)), std::nullopt },
        TapCase { "ATapBackInTimeStartsANewRun", joined(steady(100, 12, 50), steady(100, 8, 10)), 100.0 }),
    [](const testing::TestParamInfo<TapCase>& info) { return std::string(info.param.name); });

// A tracker's beats for a steady song: wandering by `jitter`, some left out,
// an extra one halfway now and then, onsets where the song's beats are.
struct TrackedSong {
    std::vector<double> beats;
    OnsetStrength strength;
};

TrackedSong tracked(double bpm, double first, double seconds, double every, bool strongOffbeats, unsigned seed)
{
    TrackedSong song;
    std::mt19937 random(seed);
    std::normal_distribution<double> wander(0, 0.008);
    const double period = 60 / bpm;
    song.strength.step = 0.01;
    song.strength.values.assign(static_cast<std::size_t>(seconds / song.strength.step), 0.05f);
    const auto sound = [&](double at, float strength) {
        const auto i = static_cast<std::size_t>(std::lround(at / song.strength.step));
        if (i < song.strength.values.size())
            song.strength.values[i] = strength;
    };
    for (int k = 0; first + k * period < seconds; ++k) {
        const double at = first + k * period;
        sound(at, 1.0f);
        sound(at + period / 2, strongOffbeats ? 0.9f : 0.2f);
        // The tracker's beats: on every beat, every other (2) or on the
        // offbeats too (0.5);
        // the first two missed, every ninth missed, now and then one astray.
        if (k < 2 || k % 9 == 4)
            continue;
        if (every == 2 && k % 2 == 1)
            continue;
        song.beats.push_back(at + wander(random));
        if (every == 0.5)
            song.beats.push_back(at + period / 2 + wander(random));
        if (k % 13 == 6)
            song.beats.push_back(at + 0.37 * period);
    }
    std::sort(song.beats.begin(), song.beats.end());
    return song;
}

struct FitCase {
    const char* name;
    double bpm;
    double first;
    double every; // the tracker's beats, in the song's beats
    bool strongOffbeats;
    double expectedBpm;
    double expectedFirst;
};

class BeatGridFitCases : public testing::TestWithParam<FitCase> { };

TEST_P(BeatGridFitCases, FindsTheTempoAndTheFirstBeat)
{
    const FitCase& c = GetParam();
    const TrackedSong song = tracked(c.bpm, c.first, 30, c.every, c.strongOffbeats, 3);
    const std::optional<BeatGrid> grid = BeatGridFit::fit(song.beats, song.strength);
    ASSERT_TRUE(grid);
    EXPECT_NEAR(grid->bpm(), c.expectedBpm, c.expectedBpm * 0.005);
    EXPECT_NEAR(grid->firstBeat(), c.expectedFirst, 0.02);
}

INSTANTIATE_TEST_SUITE_P(BeatGridFit, BeatGridFitCases,
    testing::Values(FitCase { "Steady", 100, 0.3, 1, false, 100, 0.3 },
        FitCase { "FirstBeatAtTheStart", 128, 0, 1, false, 128, 0 },
        FitCase { "FirstBeatLateInTheFirstSecond", 174, 0.93, 1, false, 174, 0.93 },
        FitCase { "EveryOtherBeatTracked", 140, 0.5, 2, true, 140, 0.5 },
        FitCase { "OffbeatsTrackedToo", 60, 0.2, 0.5, false, 60, 0.2 },
        FitCase { "TooSlowIsDoubled", 40, 0.1, 1, false, 80, 0.1 },
        FitCase { "TooFastIsHalved", 210, 0.15, 1, false, 105, 0.15 }),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST(BeatGridFit, TellsNothingFromTooFewBeats)
{
    EXPECT_FALSE(BeatGridFit::fit({}, {}));
    EXPECT_FALSE(BeatGridFit::fit({ 0.5, 1.0, 1.5 }, {}));
    EXPECT_FALSE(BeatGridFit::fit({ 1.0, 1.0, 1.0, 1.0, 1.0 }, {}));
    // Beats no grid holds: a microsecond apart, or a second apart a year on.
    EXPECT_FALSE(BeatGridFit::fit({ 1.0, 1.000001, 1.000002, 1.000003, 1.000004 }, {}));
    EXPECT_FALSE(BeatGridFit::fit({ 3.2e7, 3.2e7 + 1, 3.2e7 + 2, 3.2e7 + 3 }, {}));
    // Without onsets the line alone: the beats' own tempo, the tracker's first beat.
    const std::optional<BeatGrid> grid = BeatGridFit::fit({ 0.5, 1.0, 1.5, 2.0, 2.5 }, {});
    ASSERT_TRUE(grid);
    EXPECT_NEAR(grid->bpm(), 120, 1e-9);
    EXPECT_NEAR(grid->firstBeat(), 0.5, 1e-9);
}

TEST(WaveformEnvelope, GivesEachBucketsLowestAndHighest)
{
    const std::vector<float> samples { 0.1f, -0.5f, 0.3f, 0.9f, -0.2f, 0.0f, 0.4f };
    using B = WaveformEnvelope::Bucket;
    EXPECT_EQ(WaveformEnvelope::of(samples, 3), (std::vector<B> { { -0.5f, 0.3f }, { -0.2f, 0.9f }, { 0.4f, 0.4f } }));
    EXPECT_EQ(WaveformEnvelope::of(samples, 7), (std::vector<B> { { -0.5f, 0.9f } }));
    EXPECT_EQ(WaveformEnvelope::of(samples, 100), (std::vector<B> { { -0.5f, 0.9f } }));
    EXPECT_TRUE(WaveformEnvelope::of(samples, 0).empty());
    EXPECT_TRUE(WaveformEnvelope::of({}, 3).empty());
}

// A second of a 1 kHz tone at the decoder's rate, the same in every channel
// but the last, which is its negative where there are several (a mix that
// forgot a channel would show), pushed in buffers of 1000 frames.
class MonoResamplerRates : public testing::TestWithParam<std::pair<int, int>> { };

TEST_P(MonoResamplerRates, GivesTheToneInOneChannelAtTheDecodedRate)
{
    const auto [rate, channels] = GetParam();
    const auto frames = static_cast<std::size_t>(rate);
    std::vector<float> interleaved;
    for (std::size_t f = 0; f < frames; ++f) {
        const auto tone
            = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(f) / rate));
        for (int c = 0; c < channels; ++c)
            interleaved.push_back(c == channels - 1 && channels > 2 ? -tone : tone);
    }
    const float expectedShare = channels > 2 ? static_cast<float>(channels - 2) / static_cast<float>(channels) : 1.0f;
    MonoResampler resampler(rate);
    std::vector<float> out;
    for (std::size_t f = 0; f < frames; f += 1000) {
        resampler.push(interleaved.data() + f * static_cast<std::size_t>(channels),
            std::min<std::size_t>(1000, frames - f), channels, out);
    }
    EXPECT_NEAR(static_cast<double>(out.size()), DecodedSong::SampleRate, 2);
    // In place to a fraction of a sample: each output where the tone is then.
    double worst = 0;
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double tone = 0.5 * expectedShare
            * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(n) / DecodedSong::SampleRate);
        worst = std::max(worst, std::abs(out[n] - tone));
    }
    EXPECT_LT(worst, 0.05);
}

INSTANTIATE_TEST_SUITE_P(MonoResampler, MonoResamplerRates,
    testing::Values(std::pair { 8000, 1 }, std::pair { 22050, 2 }, std::pair { 44100, 1 }, std::pair { 44100, 2 },
        std::pair { 48000, 2 }, std::pair { 96000, 6 }),
    [](const testing::TestParamInfo<std::pair<int, int>>& info) {
        return "At" + std::to_string(info.param.first) + "HzWith" + std::to_string(info.param.second) + "Channels";
    });

} // namespace
