// SPDX-License-Identifier: GPL-3.0-or-later
// The song following the rehearsal on the program's transport: where the
// song stands tick after tick while the rehearsal plays, loops, slows down,
// stops and scrubs, against a song player whose clock runs a little off the
// transport's, as a sound card's does. The song is a real one, decoded
// through the audio module from its companion file; the player is a clock,
// so that what is measured is the following and not a sound server.
#include "editor/MusicPlayback.h"
#include "editor/ProgramCore.h"
#include "editor/SongCompanion.h"
#include "model/SequenceFile.h"
#include "support/InTemporaryDirectory.h"
#include "support/SequenceFixtures.h"
#include "support/SyntheticSong.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A song player on a clock the test moves: it plays at its rate times a
// skew of its own (the sound card's clock against the transport's).
struct SongClock {
    double now = 0; // seconds
    double skew = 1;
    int seeks = 0;
    int plays = 0;
    double rate = 1;
    bool muted = false;
    bool playing = false;
};

class ClockedPlayer final : public SongPlayer {
public:
    explicit ClockedPlayer(SongClock& clock)
        : m_clock(clock)
    {
    }
    void seek(double seconds) override
    {
        m_at = position();
        m_at = std::max(0.0, seconds);
        m_since = m_clock.now;
        ++m_clock.seeks;
    }
    void play() override
    {
        m_at = position();
        m_since = m_clock.now;
        m_clock.playing = true;
        ++m_clock.plays;
    }
    void pause() override
    {
        m_at = position();
        m_since = m_clock.now;
        m_clock.playing = false;
    }
    bool isPlaying() const override { return m_clock.playing; }
    double position() const override
    {
        return m_clock.playing ? m_at + (m_clock.now - m_since) * m_clock.rate * m_clock.skew : m_at;
    }
    void setRate(double rate) override
    {
        m_at = position();
        m_since = m_clock.now;
        m_clock.rate = rate;
    }
    void setMuted(bool muted) override { m_clock.muted = muted; }
    QString error() const override { return {}; }

private:
    SongClock& m_clock;
    double m_at = 0;
    double m_since = 0;
};

constexpr double Bpm = 100;
constexpr std::int64_t OffsetMs = 1500;

class MusicPlaybackTest : public testing::Test {
protected:
    MusicPlaybackTest()
    {
        core.music.setModulePath(QStringLiteral(KINETAR_AUDIO_MODULE));
        core.musicPlayback.setPlayerFactory([this](const QString&) { return std::make_unique<ClockedPlayer>(clock); });
        core.rehearsal.setLimits(ServoLimits {}); // no ramp: the first pose is sent at once
        loadTable(core.editor, tableOf({ { 100, 10 }, { 400, 20 }, { 200, 10 }, { 300, 10 } }));
        const QString song = folder.path(QStringLiteral("piosenka.wav"));
        EXPECT_TRUE(SyntheticSong::writeWav(song, SyntheticSong::drums({ Bpm, 0.2, 4, 1 }, 11025), 11025, 1));
        SongCompanion companion;
        companion.audio = QStringLiteral("piosenka.wav");
        companion.audioOffsetMs = OffsetMs;
        companion.tempoBpm = Bpm;
        companion.firstBeatMs = 200;
        companion.unit = StepUnit::Beat;
        const QString sequence = folder.path(QStringLiteral("taniec.seq"));
        companion.write(SongCompanion::pathBeside(sequence));
        core.music.openBeside(sequence);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !core.music.isLoading(); }, 60'000));
        EXPECT_EQ(core.music.fileName(), song);
    }

    double tickSeconds() const { return std::chrono::duration<double>(core.transport.tickLength()).count(); }

    // One tick of the transport's clock after a tick's time has passed.
    void tick()
    {
        clock.now += tickSeconds();
        core.rehearsal.timer().OnTimer();
    }

    // Song minus the transport's position, in the song's seconds.
    double lag() const
    {
        return clock.playing
            ? core.musicPlayback.player()->position() - core.musicPlayback.songSecondsOf(*core.transport.position())
            : 0.0;
    }

    InTemporaryDirectory folder;
    ProgramCore core;
    SongClock clock;
};

struct FollowCase {
    const char* name;
    int speed;
    double skew;
    bool mutedWhenSlow;
};

class FollowCases : public MusicPlaybackTest, public testing::WithParamInterface<FollowCase> { };

// From the focused step the song starts at that step's time plus the offset
// and stays within a tick of the transport all along, its clock off by half
// a per cent or slowed, sought once only: the gap is taken up by its rate.
TEST_P(FollowCases, TheSongStaysWithinATickOfTheTransport)
{
    const FollowCase& c = GetParam();
    core.musicPlayback.setMutedWhenSlow(c.mutedWhenSlow);
    core.rehearsal.setSpeed(c.speed);
    clock.skew = c.skew;
    ASSERT_TRUE(core.rehearsal.playFrom(1));
    tick();
    ASSERT_TRUE(clock.playing);
    const std::int64_t first = *core.transport.position();
    EXPECT_EQ(first, core.rehearsal.run().moveInto(2)->start + 1);
    EXPECT_NEAR(core.musicPlayback.songSecondsOf(first),
        static_cast<double>(first) * 60.0 / Bpm / 10.0 + static_cast<double>(OffsetMs) / 1000.0, 1e-9);
    EXPECT_NEAR(clock.rate, c.speed / 100.0, 1e-9);
    EXPECT_EQ(clock.muted, c.speed < 100 && c.mutedWhenSlow);
    const double unitTick = 60.0 / Bpm / 10.0;
    double worst = 0;
    double lateWorst = 0;
    for (int i = 0; i < 300 && core.rehearsal.isRunning(); ++i) {
        tick();
        worst = std::max(worst, std::abs(lag()));
        if (i > 200)
            lateWorst = std::max(lateWorst, std::abs(lag()));
    }
    EXPECT_LE(worst, unitTick) << "the song fell more than a tick behind or ahead";
    EXPECT_LE(lateWorst, unitTick / 4) << "the gap between the clocks is not taken up";
    EXPECT_EQ(clock.seeks, 1);
    EXPECT_NEAR(clock.rate / (c.speed / 100.0), 1.0 / c.skew, MusicPlayback::LargestNudge);
}

INSTANTIATE_TEST_SUITE_P(MusicPlayback, FollowCases,
    testing::Values(FollowCase { "LifeSpeed", 100, 1.0, false }, FollowCase { "SoundClockFast", 100, 1.005, false },
        FollowCase { "SoundClockSlow", 100, 0.995, false }, FollowCase { "HalfSpeedSlowed", 50, 1.003, false },
        FollowCase { "QuarterSpeedMuted", 25, 1.0, true }),
    [](const testing::TestParamInfo<FollowCase>& info) { return std::string(info.param.name); });

// The robot gets the same poses with the song as a program without it.
TEST_F(MusicPlaybackTest, TheRobotGetsWhatItGetsWithoutMusic)
{
    const auto record = [&](ProgramCore& program) {
        std::vector<ServoPositions> sent;
        const QMetaObject::Connection c = QObject::connect(
            &program.rehearsal, &Rehearsal::poseSent, [&](const ServoPositions& pose) { sent.push_back(pose); });
        EXPECT_TRUE(program.rehearsal.playLoop(1, 2));
        for (int i = 0; i < 700; ++i) {
            clock.now += std::chrono::duration<double>(program.transport.tickLength()).count();
            program.rehearsal.timer().OnTimer();
        }
        program.rehearsal.stop();
        QObject::disconnect(c);
        return sent;
    };
    clock.skew = 1.01;
    const std::vector<ServoPositions> withMusic = record(core);
    EXPECT_GT(clock.plays, 1);

    ProgramCore without;
    without.rehearsal.setLimits(ServoLimits {});
    without.rehearsal.setTickSeconds(core.rehearsal.tickSeconds());
    loadTable(without.editor, tableOf({ { 100, 10 }, { 400, 20 }, { 200, 10 }, { 300, 10 } }));
    EXPECT_EQ(withMusic, record(without));
}

// A loop's return seeks the song back to the loop's start; stop pauses it;
// a seek while stopped (a scrub) plays a moment of the song from there.
TEST_F(MusicPlaybackTest, LoopsReturnStopsPauseAndScrubsSoundAMoment)
{
    ASSERT_TRUE(core.rehearsal.playLoop(2, 3));
    const std::int64_t loopStart = core.rehearsal.run().moveInto(3)->start + 1;
    int returns = 0;
    std::int64_t last = 0;
    for (int i = 0; i < 450; ++i) {
        tick();
        const std::int64_t now = *core.transport.position();
        if (now < last) {
            ++returns;
            EXPECT_EQ(now, loopStart);
            EXPECT_NEAR(lag(), 0.0, 1e-9) << "the song was not put back at the loop's start";
        }
        // A ramp of the servo guard back to the loop's first pose spends
        // ticks on the last one while the song goes on; played ticks keep it.
        if (now == last + 1) {
            EXPECT_LE(std::abs(lag()), 60.0 / Bpm / 10.0);
        }
        last = now;
    }
    EXPECT_GE(returns, 2);
    EXPECT_EQ(clock.seeks, 1 + returns);

    core.rehearsal.stop();
    EXPECT_FALSE(clock.playing);
    core.rehearsal.scrubTo(50);
    EXPECT_TRUE(clock.playing);
    EXPECT_NEAR(core.musicPlayback.player()->position(), core.musicPlayback.songSecondsOf(50), 1e-9);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !clock.playing; }, 5'000)) << "the scrub's sound did not end";
    core.rehearsal.endScrub();
}

// Without a song nothing is opened at all.
TEST_F(MusicPlaybackTest, NoSongOpensNoPlayer)
{
    core.music.remove();
    ASSERT_TRUE(core.rehearsal.playFrom(0));
    for (int i = 0; i < 20; ++i)
        tick();
    core.rehearsal.scrubTo(5);
    core.rehearsal.endScrub();
    EXPECT_EQ(core.musicPlayback.player(), nullptr);
    EXPECT_EQ(clock.plays, 0);
}

} // namespace
