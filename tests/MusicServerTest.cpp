// SPDX-License-Identifier: GPL-3.0-or-later
// The song heard through a real sound server while the rehearsal plays,
// held against the transport's ticks and the frames the robot gets. The
// server is a PulseAudio of the test's own whose sink plays into a FIFO on
// the steady clock; the robot asks for frames all the time on a
// pseudo-terminal, noting when each pose reached it on the same clock. The
// song is a click on every beat: each click is heard within a tick of the
// moment its beat's tick was played, with no drift growing between them,
// and within a tick of the frame that brought the pose of a step reached on
// that beat (every fourth one). Skipped with a message where no server can
// be started.
#include "editor/MusicPlayback.h"
#include "editor/ProgramCore.h"
#include "editor/SongCompanion.h"
#include "support/InTemporaryDirectory.h"
#include "support/ListeningRobot.h"
#include "support/PipeSinkServer.h"
#include "support/PortEnvironment.h"
#include "support/PosesOnTheBeats.h"
#include "support/RobotOnPort.h"
#include "support/SequenceFixtures.h"
#include "support/SyntheticSong.h"

#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A beat of 0.75 s, a tick of 75 ms: longer than the 50 ms in which the
// robot's port is looked at, which a frame may wait for.
constexpr double ClickBpm = 80;
constexpr int Poses = 6;

// The song as a WAV file, and as an MP3 file, whose decoded sound starts
// with its encoder's silence: the player leaves that out as the analysis
// does, or every beat would be heard some 50 ms late.
class MusicServer : public testing::TestWithParam<const char*> { };

TEST_P(MusicServer, TheBeatsHeardFollowTheRobotsFrames)
{
    const QString format = QLatin1String(GetParam());
    PipeSinkServer server;
    if (!server.why().isEmpty())
        GTEST_SKIP() << "no sound server: " << server.why().toStdString();

    PortEnvironment ports;
    ports.point(2, QStringLiteral("/nonexistent/kinetar-com2"));
    DetectedDevice com1(ports, 1, DetectedDevice::Greets);
    InTemporaryDirectory folder;
    ProgramCore core;
    core.FormCreate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !core.robot.detecting(); }, 5000));
    ASSERT_TRUE(com1.finish());
    ASSERT_TRUE(core.robot.CommPortDriver1.Connected());

    core.music.setModulePath(QStringLiteral(KINETAR_AUDIO_MODULE));
    QString failed;
    QObject::connect(&core.musicPlayback, &MusicPlayback::playerFailed, [&](const QString& why) { failed = why; });
    core.rehearsal.setLimits(ServoLimits {});
    const StepTable table = posesOnTheBeats(Poses);
    loadTable(core.editor, table);
    // The run's length at a tenth of a beat a tick, and a little more.
    const double songSeconds = static_cast<double>(core.rehearsal.run().tickCount()) * 6.0 / ClickBpm + 2;
    const QString wav = folder.path(QStringLiteral("klik.wav"));
    ASSERT_TRUE(SyntheticSong::writeWav(
        wav, SyntheticSong::clicks(ClickBpm, songSeconds, PipeSinkServer::Rate), PipeSinkServer::Rate, 1));
    const QString song = folder.path(QStringLiteral("klik.") + format);
    if (song != wav) {
        QString why;
        if (!SyntheticSong::encode(wav, format, song, why))
            GTEST_SKIP() << why.toStdString();
    }
    SongCompanion companion;
    companion.audio = QFileInfo(song).fileName();
    companion.tempoBpm = ClickBpm;
    companion.unit = StepUnit::Beat;
    const QString sequence = folder.path(QStringLiteral("klik.seq"));
    companion.write(SongCompanion::pathBeside(sequence));
    core.music.openBeside(sequence);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !core.music.isLoading(); }, 60'000));
    ASSERT_EQ(core.music.fileName(), song);

    // Each step's pose with the beat its tick falls on in the song.
    struct Key {
        int a;
        int beat;
    };
    std::vector<Key> keys;
    const double beat = 60.0 / ClickBpm;
    for (int step = 1; step <= table.LastStep; ++step) {
        const auto a = static_cast<int>(table.Steps[static_cast<std::size_t>(step)].Servo[0]);
        if (a == static_cast<int>(table.Steps[static_cast<std::size_t>(step - 1)].Servo[0]))
            continue; // a pose held
        const std::optional<Trajectory::Move> move = core.rehearsal.run().moveInto(step);
        ASSERT_TRUE(move);
        const std::int64_t reached = move->start + move->ticks;
        ASSERT_EQ(core.rehearsal.run().poseAt(reached)[0], a) << "step " << step;
        ASSERT_NE(core.rehearsal.run().poseAt(reached - 1)[0], a) << "step " << step;
        const double at = core.musicPlayback.songSecondsOf(reached);
        ASSERT_NEAR(at / beat, std::round(at / beat), 1e-6) << "step " << step << " is not reached on a beat";
        keys.push_back({ a, static_cast<int>(std::lround(at / beat)) });
    }

    // When each tick was played, on the same clock.
    std::vector<std::pair<Transport::Tick, Clock::time_point>> played;
    QObject::connect(
        &core.transport, &Transport::ticked, [&](Transport::Tick tick) { played.emplace_back(tick, Clock::now()); });
    ListeningRobot robot(*com1.robot);
    QTest::qWait(300);
    ASSERT_TRUE(core.rehearsal.playFrom(0));
    const double tick = std::chrono::duration<double>(core.transport.tickLength()).count();
    ASSERT_NEAR(tick, beat / 10, 1e-6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !core.rehearsal.isRunning(); }, 60'000));
    QTest::qWait(300);
    const std::vector<ListeningRobot::Frame> frames = robot.stop();
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

    EXPECT_LT(server.lateSeconds(), 0.02) << "the sink's FIFO did not come at its clock's pace";
    const std::vector<Clock::time_point> heard = server.clicksHeard();
    ASSERT_GE(heard.size(), keys.size()) << "the song was not heard through the server";

    // Every click against the tick of its beat as the transport played it:
    // the song follows the transport from the start.
    std::vector<std::pair<int, Clock::time_point>> beatTicks; // the beat, when its tick was played
    for (const auto& [tick, at] : played) {
        const double song = core.musicPlayback.songSecondsOf(tick);
        if (std::abs(song / beat - std::round(song / beat)) < 1e-6)
            beatTicks.emplace_back(static_cast<int>(std::lround(song / beat)), at);
    }
    ASSERT_FALSE(beatTicks.empty());
    std::vector<double> offsets; // the click's time minus its tick's
    std::vector<double> when; // seconds from the first click
    for (const Clock::time_point click : heard) {
        const auto nearest = std::min_element(beatTicks.begin(), beatTicks.end(), [&](const auto& l, const auto& r) {
            return std::abs(secondsBetween(l.second, click)) < std::abs(secondsBetween(r.second, click));
        });
        const double offset = secondsBetween(nearest->second, click);
        if (std::abs(offset) > beat / 2)
            continue; // heard before the first beat's tick or after the last
        EXPECT_LE(std::abs(offset), tick)
            << "beat " << nearest->first << " was heard " << offset * 1000 << " ms after its tick";
        offsets.push_back(offset);
        when.push_back(secondsBetween(heard.front(), click));
    }
    ASSERT_GE(offsets.size(), beatTicks.size() - 1) << "beats played but not heard";
    // Heard on their ticks, not a constant while after them.
    std::vector<double> sorted = offsets;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    EXPECT_LT(std::abs(sorted[sorted.size() / 2]), tick / 3)
        << "the beats were heard " << sorted[sorted.size() / 2] * 1000 << " ms after their ticks, as a rule";
    // No drift grows between them: the trend of the offsets (least
    // squares) moves them by less than half a tick over the rehearsal.
    const double n = static_cast<double>(offsets.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        sx += when[i];
        sy += offsets[i];
        sxx += when[i] * when[i];
        sxy += when[i] * offsets[i];
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    EXPECT_LT(std::abs(slope * (when.back() - when.front())), tick / 2)
        << "the song drifts from the transport by " << slope * 1000 << " ms a second";

    // The frame that first brought each step's pose, after the last one's,
    // within a tick of its beat's click. It may wait up to the 50 ms in
    // which the robot's port is looked at.
    std::size_t next = 0;
    for (const Key& key : keys) {
        while (next < frames.size() && frames[next].channelA != key.a)
            ++next;
        ASSERT_LT(next, frames.size()) << "the pose of beat " << key.beat << " never reached the robot";
        const Clock::time_point reached = frames[next].came;
        // The click heard nearest to that frame is the beat's own while the
        // two lie within half a beat.
        const auto nearest = std::min_element(heard.begin(), heard.end(), [&](auto l, auto r) {
            return std::abs(secondsBetween(l, reached)) < std::abs(secondsBetween(r, reached));
        });
        const double lag = secondsBetween(*nearest, reached);
        ASSERT_LT(std::abs(lag), beat / 2)
            << "beat " << key.beat << " was not heard near its pose; the robot had waited "
            << std::chrono::duration<double, std::milli>(frames[next].waited).count() << " ms for that frame, "
            << (next > 0 ? secondsBetween(frames[next - 1].came, reached) * 1000 : 0.0) << " ms after the one before";
        EXPECT_LE(std::abs(lag), tick) << "beat " << key.beat << ": the robot's pose came " << lag * 1000
                                       << " ms after the click";
    }
}

INSTANTIATE_TEST_SUITE_P(Songs, MusicServer, testing::Values("wav", "mp3"),
    [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
